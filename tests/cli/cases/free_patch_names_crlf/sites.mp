Sites named freely
2,4,6
0
Ridge,0,0,50
Creek,0,10,50
Meadow,0,30,50
Migration
Pop. ALL
100
200
Pop. 1
10
40
Pop. 3
60
60
Pop. 2
30
100
