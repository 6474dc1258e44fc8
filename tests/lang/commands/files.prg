// COPY FILE, and a memory file restored from the copy; EJECT without a
// printer does nothing.
PROCEDURE Main
   PRIVATE cWord := "copied"
   SAVE TO first
   COPY FILE first.mem TO second.mem
   ? "copy there", FILE("second.mem")
   cWord := "changed"
   RESTORE FROM second
   ? "restored from the copy", cWord
   COPY FILE missing.mem TO third.mem
   ? "copy of nothing", FILE("third.mem")
   EJECT
   ? "after EJECT"
RETURN
