// The files console output also goes to: SET ALTERNATE TO (with SET
// ALTERNATE ON), SET PRINTER TO (with SET PRINTER ON, and the printer that
// DEVICE PRINTER sends @ ... SAY to) and SET EXTRA TO. Each is a file of
// drive C:, opened when it is named (emptied, or appended to when the
// setting's third argument is .T.) and closed when another is named, the
// name is "" or the host ends. A name without an extension takes the
// setting's (.TXT, .PRN); the printer's own names (PRN, LPT1 to LPT3) are
// the printer, which this PC has none of: what goes there is dropped.
#pragma once

#include <string>
#include <string_view>

namespace dosgfx {

class Drive;

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Closes the file there was and opens the one named; false when a name
    // was given and its file could not be opened (nothing is open then).
    // `end_mark`: the file ends with DOS's end-of-text mark (CHR(26)) when
    // it is closed, as the alternate and extra files do.
    bool open(Drive& drive, std::string_view dos_name, std::string_view extension, bool append, bool end_mark);
    void close();
    bool is_open() const { return fd_ >= 0; }

    // Writes the text at the file's end; a failed write closes the file.
    void write(std::string_view text);

private:
    int fd_ = -1;
    bool end_mark_ = false;
};

}  // namespace dosgfx
