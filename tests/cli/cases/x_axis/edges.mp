Three patches, edges along X
Pop 1,0,10
Pop 2,10,0
Pop 3,20,5
Migration
Pop. ALL
100
100
Pop. 1
40
20
Pop. 2
20
20
Pop. 3
40
60
