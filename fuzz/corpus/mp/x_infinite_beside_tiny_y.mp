three patches, the first far out
cell length 1 km
Pop 1,1e999,20,1000
Pop 2,12,1e-300,500
Pop 3,14,25,500
Migration
0.1
Pop. ALL
2000
1900
Pop. 1
1000
950
Pop. 2
500
450
Pop. 3
500
500
