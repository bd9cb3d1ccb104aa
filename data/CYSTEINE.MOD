MODIFICATION V.3.01
Carbamidomethyl
+C2H3N1O1
C
1 1  0.00
Carboxymethyl
+C2H2O2
C
1 0  3.46
Propionamide
+C3H5N1O1
C
1 1  0.00
Pyridylethyl
+C7H7N1
C
1 1  0.00
N-ethylmaleimide
+C6H7N1O2
C
1 1  0.00
Methylthio
+C1H2S1
C
1 1  0.00
Aminoethyl
+C2H5N1
C
1 1  0.00
Sulfenic acid
+O1
C
1 1  0.00
Sulfinic acid
+O2
C
1 1  0.00
Cysteic acid
+O3
C
1 1  0.00
Cysteinyl
+C3H5N1O2S1
C
1 1  0.00
Glutathione
+C10H15N3O6S1
C
1 1  0.00
Nitrosyl
-H1+N1O1
C
1 1  0.00
Persulfide
+S1
C
1 1  0.00
Dehydroalanine
-H2S1
C
1 1  0.00
Palmitoyl
+C16H30O1
C
1 1  0.00
Farnesyl
+C15H24
C
1 1  0.00
Geranylgeranyl
+C20H32
C
1 1  0.00


ACDEFGHIKLMNPQRSTVWY
0 1  0.00


ACDEFGHIKLMNPQRSTVWY
0 1  0.00


ACDEFGHIKLMNPQRSTVWY
0 1  0.00


ACDEFGHIKLMNPQRSTVWY
0 1  0.00


ACDEFGHIKLMNPQRSTVWY
0 1  0.00


ACDEFGHIKLMNPQRSTVWY
0 1  0.00


ACDEFGHIKLMNPQRSTVWY
0 1  0.00


ACDEFGHIKLMNPQRSTVWY
0 1  0.00


ACDEFGHIKLMNPQRSTVWY
0 1  0.00


ACDEFGHIKLMNPQRSTVWY
0 1  0.00


ACDEFGHIKLMNPQRSTVWY
0 1  0.00


ACDEFGHIKLMNPQRSTVWY
0 1  0.00
