MODIFICATION V.3.01
Phospho
+H1O3P1
STY
1 0  1.20
Acetyl
+C2H2O1
K
1 1  0.00
>Acetyl
+C2H2O1
ACDEFGHIKLMNPQRSTVWY
1 1  0.00
Methyl
+C1H2
HKR
1 1  0.00
Dimethyl
+C2H4
KR
1 1  0.00
Trimethyl
+C3H6
K
1 1  0.00
Oxidation
+O1
MW
1 1  0.00
Dioxidation
+O2
MW
1 1  0.00
Deamidation
-H1N1+O1
N
1 0  3.90
Deamidation
-H1N1+O1
Q
1 0  4.30
Citrullination
-H1N1+O1
R
1 1  0.00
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
>Pyro-glu from Q
-H3N1
Q
1 1  0.00
>Pyro-glu from E
-H2O1
E
1 1  0.00
<Amidation
-O1+H1N1
ACDEFGHIKLMNPQRSTVWY
1 1  0.00
Hydroxyl
+O1
KP
1 1  0.00
>Formyl
+C1O1
ACDEFGHIKLMNPQRSTVWY
1 1  0.00
Sulfo
+O3S1
Y
1 0  1.00
Nitro
-H1+N1O2
Y
1 1  0.00
Carbamyl
+C1H1N1O1
K
1 1  0.00
GlyGly
+C4H6N2O2
K
1 1  0.00
HexNAc
+C8H13N1O5
ST
1 1  0.00
Hex
+C6H10O5
K
1 1  0.00
>Myristoyl
+C14H26O1
G
1 1  0.00
Palmitoyl
+C16H30O1
C
1 1  0.00
