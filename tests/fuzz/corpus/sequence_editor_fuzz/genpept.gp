LOCUS       NP_000198                110 aa            linear   PRI 07-APR-2024
DEFINITION  insulin preproprotein [Homo sapiens].
ACCESSION   NP_000198
VERSION     NP_000198.1
DBSOURCE    REFSEQ: accession NM_000207.3
KEYWORDS    RefSeq; MANE Select.
SOURCE      Homo sapiens (human)
  ORGANISM  Homo sapiens
            Eukaryota; Metazoa; Chordata; Craniata; Vertebrata; Euteleostomi;
            Mammalia; Eutheria; Euarchontoglires; Primates; Haplorrhini;
            Catarrhini; Hominidae; Homo.
FEATURES             Location/Qualifiers
     source          1..110
                     /organism="Homo sapiens"
                     /db_xref="taxon:9606"
     Protein         1..110
                     /product="insulin preproprotein"
     sig_peptide     1..24
     CDS             1..110
                     /gene="INS"
                     /coded_by="NM_000207.3:60..392"
ORIGIN      
        1 malwmrllpl lallalwgpd paaafvnqhl cgshlvealy lvcgergffy tpktrreaed
       61 lqvgqvelgg gpgagslqpl alegslqkrg iveqcctsic slyqlenycn
//
