[playlist]
File1=/a.mp3
Title1=First
Length1=61
File3=mms://host/live
NumberOfEntries=2
Version=2
