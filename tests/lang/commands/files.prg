// COPY FILE (of a file not there: the error BASE/2012), and a memory file
// restored from the copy; EJECT without a
// printer does nothing.
PROCEDURE Main
   PRIVATE cWord := "copied"
   SAVE TO first
   COPY FILE first.mem TO second.mem
   ? "copy there", FILE("second.mem")
   cWord := "changed"
   RESTORE FROM second
   ? "restored from the copy", cWord
   // A file that is not there: the open error, let go by the block.
   ERRORBLOCK({|e| QOUT("error", e:subSystem, e:genCode, e:subCode, e:filename, e:osCode), .F.})
   COPY FILE missing.mem TO third.mem
   ? "copy of nothing", FILE("third.mem")
   EJECT
   ? "after EJECT"
RETURN
