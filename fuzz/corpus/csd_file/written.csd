Pradelix(tm) Character Definition File
Version 1.0
Tolerance	0.0005 inch

Character &
	D2TChar_Ampersand 1388 1b58 1 0
	6
	1e 1 3e8 fffff830 fffff448 fffff830 bb8 0
	14 1 3e8 fffff830 fffff448 0
	14 1 3e8 fffff830 bb8 0
	1e 1 3e8 fffff830 fffff448 7d0 fffff448 0
	14 1 3e8 fffff830 fffff448 0
	14 1 3e8 7d0 fffff448 0
End
Character E
	D2TChar_E 1388 1b58 1 0
	12
	1e 1 3e8 fffff830 fffff448 fffff830 bb8 0
	14 1 3e8 fffff830 fffff448 0
	14 1 3e8 fffff830 bb8 0
	1e 1 3e8 fffff830 fffff448 7d0 fffff448 0
	14 1 3e8 fffff830 fffff448 0
	14 1 3e8 7d0 fffff448 0
	1e 1 3e8 fffff830 0 3e8 0 0
	14 1 3e8 fffff830 0 0
	14 1 3e8 3e8 0 0
	1e 1 3e8 fffff830 bb8 7d0 bb8 0
	14 1 3e8 fffff830 bb8 0
	14 1 3e8 7d0 bb8 0
End
Character o
	D2TChar_o 1388 1388 1 0
	1
	32 1 0 e10 7d0 3e8 0 0 7d0 0 7d0 0 0
End
