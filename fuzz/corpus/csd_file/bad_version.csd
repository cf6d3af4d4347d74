Pradelix(tm) Character Definition File
Version 0.9
