-
H2O
Base mass
H2O1
H
His
Histidine 6.00
C6H7N3O1
D
Asp
Asp. acid -3.90
-H2O1+C2H2O1
