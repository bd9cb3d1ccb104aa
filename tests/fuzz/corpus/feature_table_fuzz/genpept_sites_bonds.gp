LOCUS       HBA_HUMAN                142 aa            linear   PRI 08-NOV-2023
DEFINITION  RecName: Full=Hemoglobin subunit alpha; AltName: Full=Alpha-globin;
            AltName: Full=Hemoglobin alpha chain; Contains: RecName:
            Full=Hemopressin.
ACCESSION   P69905
VERSION     P69905.2
DBSOURCE    UniProtKB: locus HBA_HUMAN, accession P69905;
            class: standard.
KEYWORDS    Acetylation; Direct protein sequencing; Phosphoprotein.
SOURCE      Homo sapiens (human)
  ORGANISM  Homo sapiens
            Eukaryota; Metazoa; Chordata; Craniata; Vertebrata; Euteleostomi;
            Mammalia; Eutheria; Euarchontoglires; Primates; Haplorrhini;
            Catarrhini; Hominidae; Homo.
COMMENT     [FUNCTION] Involved in oxygen transport from the lung to the
            various peripheral tissues.
FEATURES             Location/Qualifiers
     source          1..142
                     /organism="Homo sapiens"
                     /db_xref="taxon:9606"
     gene            1..142
                     /gene="HBA1"
     Protein         1..142
                     /product="Hemoglobin subunit alpha"
     Region          2..142
                     /region_name="Mature chain"
                     /note="Hemoglobin subunit alpha.
                     /id=PRO_0000052653."
     Site            4
                     /site_type="phosphorylation"
                     /note="Phosphoserine. /evidence=ECO:0007744|PubMed:24275569."
     Site            8
                     /site_type="acetylation"
                     /note="N6-succinyllysine; alternate.
                     /evidence=ECO:0000250|UniProtKB:P01942."
     Site            order(59,88)
                     /site_type="other"
                     /note="Fe (heme distal ligand)."
     Bond            bond(105,139)
                     /bond_type="disulfide"
                     /note="Interchain"
ORIGIN      
        1 mvlspadktn vkaawgkvga hageygaeal ermflsfptt ktyfphfdls hgsaqvkghg
       61 kkvadaltna vahvddmpna lsalsdlhah klrvdpvnfk llshcllvtl aahlpaeftp
      121 avhaslfdkf lasvstvltsky
//
