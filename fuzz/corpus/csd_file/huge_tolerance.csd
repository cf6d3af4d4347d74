Pradelix(tm) Character Definition File
Version 1.0
Tolerance	1e300 mm
Tolerance	-5
