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
Character EF
