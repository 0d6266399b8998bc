/*
 * Saves and loads an instrument's state. An instrument with state data of its own has that block
 * written and read back unchanged. Any other instrument gets a text file: a header line with a
 * version, its unique-id, its current program when it has programs, and one line per parameter.
 * saveInstrumentState writes through writeWholeFile, so a failed save leaves an existing file as
 * it was. loadInstrumentState reads at most kMaximumStateFileSize bytes, and applyParameterState
 * checks every line before it changes anything on the instrument.
 */
#include "host/StateFile.h"

#include "host/FileBytes.h"
#include "host/MessageText.h"
#include "host/ReplacementFile.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A file's first line that is neither blank nor a comment must be this word followed by the
// version, for example "axohost-parameters 1".
constexpr char kParameterStateHeader[] = "axohost-parameters";
constexpr int kParameterStateVersion = 1;
// The most bytes loadInstrumentState reads, the same bound as the instrument's largest state
// block.
constexpr size_t kMaximumStateFileSize = HostedInstrument::kLargestStateBytes;

// The words of text[begin, end), split at white space as a stream reads them.
void splitWords(const std::string& text, size_t begin, size_t end, std::vector<std::string>& words)
{
    words.clear();
    // The cast to unsigned char keeps std::isspace defined for bytes above 127, which a signed
    // char would pass in as negative.
    const auto blank = [&text](size_t i) { return std::isspace(static_cast<unsigned char>(text[i])) != 0; };
    for (size_t i = begin; i < end;) {
        if (blank(i)) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < end && !blank(i))
            ++i;
        // For example "  parameter 3\t0.5" gives the three words "parameter", "3" and "0.5"; an
        // empty or all-blank range gives none.
        words.emplace_back(text, start, i - start);
    }
}

std::string lineLabel(int lineNumber)
{
    return "line " + std::to_string(lineNumber) + ": ";
}

// Only the characters a number of that kind is written with, so that strtoll
// and strtod read no prefix, white space or name ("0x", "inf") they would take.
bool writtenWith(const std::string& text, const char* characters)
{
    return !text.empty() && text.find_first_not_of(characters) == std::string::npos;
}

// Decimal, as the file is written ("010" is ten).
bool parseInteger(const std::string& text, long long& value)
{
    if (!writtenWith(text, "+-0123456789"))
        return false;
    // strtoll sets errno only on overflow, so it is cleared first. "99999999999999999999" then
    // fails with ERANGE, and "1-2" passes the character check but stops at '-', so *end is not
    // NUL.
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end != nullptr && *end == '\0';
}

// As it is written: "0x" and one to eight hexadecimal digits, so that no
// sign, longer number or decimal one is taken for a 32-bit code.
bool parseUniqueId(const std::string& text, int32_t& code)
{
    // A length of 3 to 10 means "0x" plus one to eight digits. "0x1" is taken, while
    // "0x123456789", "-0x1" and "0X1" are refused. Eight hexadecimal digits always fit in
    // strtoul's result, so no overflow check is needed.
    if (text.size() < 3 || text.size() > 10 || text.compare(0, 2, "0x") != 0 ||
        !writtenWith(text.substr(2), "0123456789abcdefABCDEF"))
        return false;
    // Going through uint32_t lets codes with the top bit set, such as 0x80000000, come back as the
    // negative int32_t that hexCode wrote them from.
    code = static_cast<int32_t>(static_cast<uint32_t>(std::strtoul(text.c_str() + 2, nullptr, 16)));
    return true;
}

bool parseUnitFloat(const std::string& text, float& value)
{
    if (!writtenWith(text, "+-0123456789.eE"))
        return false;
    errno = 0;
    char* end = nullptr;
    // Letters other than e and E are filtered out beforehand, so "nan" and "inf" never reach
    // strtod. "1e0" is taken, and "1.5" is refused by the range check.
    const double parsed = std::strtod(text.c_str(), &end);
    if (errno != 0 || end == nullptr || *end != '\0' || !std::isfinite(parsed) || parsed < 0.0 || parsed > 1.0)
        return false;
    value = static_cast<float>(parsed);
    return true;
}

std::string hexCode(int32_t code)
{
    char text[16];
    // "0x" plus exactly eight upper-case digits, for example 0x0000002A, which is the form
    // parseUniqueId takes back.
    std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(code));
    return text;
}

} // namespace

bool formatParameterState(HostedInstrument& instrument, std::string& text, std::string& error)
{
    // The header, written first because applyParameterState refuses any file whose first real line
    // is not this one.
    text = std::string(kParameterStateHeader) + " " + std::to_string(kParameterStateVersion) + "\n";
    text += "unique-id " + hexCode(instrument.uniqueId()) + "\n";
    // Only what a load takes back is written: an instrument without programs
    // names none, and an answer out of range is refused rather than saved.
    const int32_t programs = instrument.programCount();
    if (programs > 0) {
        const int32_t program = instrument.currentProgram();
        // A program outside 0 to programs-1 would fail the range check on load, so it is refused
        // here instead of being saved.
        if (program < 0 || program >= programs) {
            error = "the instrument's current program is " + std::to_string(program) + ", not one from 0 to " +
                    std::to_string(programs - 1) + " that a state file holds";
            return false;
        }
        text += "program " + std::to_string(program) + "\n";
    }
    const int32_t count = instrument.parameterCount();
    for (int32_t index = 0; index < count; ++index) {
        const float parameter = instrument.parameter(index);
        char value[32];
        // Nine significant digits bring every float back exactly.
        std::snprintf(value, sizeof(value), "%.9g", static_cast<double>(parameter));
        // Written in negated form so that NaN, for which every comparison is false, is refused as
        // well.
        if (!(parameter >= 0.0f && parameter <= 1.0f)) {
            error = "parameter " + std::to_string(index) + " of the instrument reads " + value +
                    ", not a value from 0 to 1 that a state file holds";
            return false;
        }
        text += "parameter " + std::to_string(index) + " " + value + "\n";
    }
    return true;
}

bool applyParameterState(HostedInstrument& instrument, const std::string& text, std::string& error)
{
    struct Assignment
    {
        int32_t index;
        float value;
    };
    std::vector<Assignment> assignments;
    // -1 stands for no program line. When a file has several, the last one read wins.
    long long program = -1;
    bool headerSeen = false;

    // What follows each entry's keyword.
    struct EntryShape
    {
        const char* keyword;
        size_t fieldCount;
        const char* fields;
    };
    static constexpr EntryShape kEntries[] = {
        {"unique-id", 1, "CODE"},
        {"program", 1, "NUMBER"},
        {"parameter", 2, "INDEX VALUE"},
    };

    // Everything is checked before anything is applied, so a bad file changes nothing.
    std::vector<std::string> words;
    int lineNumber = 0;
    for (const std::string& line : textLines(text)) {
        ++lineNumber;
        // A NUL byte is reported by its column, counted from 1.
        if (const size_t nul = line.find('\0'); nul != std::string::npos) {
            error = lineLabel(lineNumber) + "a NUL byte at column " + std::to_string(nul + 1);
            return false;
        }
        splitWords(line, 0, line.size(), words);
        // Blank lines, spaces only included, and comments are skipped.
        if (words.empty() || words[0][0] == '#')
            continue;
        const std::string& keyword = words[0];
        const std::string first = words.size() > 1 ? words[1] : std::string();
        const std::string second = words.size() > 2 ? words[2] : std::string();
        const std::string where = lineLabel(lineNumber);
        if (!headerSeen) {
            long long version = 0;
            // The header needs exactly one field: "axohost-parameters 1 extra" and
            // "axohost-parameters" alone are both refused.
            if (keyword != kParameterStateHeader || !parseInteger(first, version) || words.size() != 2) {
                error = "not a parameter state file (it has no '" + std::string(kParameterStateHeader) + "' line)";
                return false;
            }
            if (version != kParameterStateVersion) {
                error = "unsupported parameter state version " + quoted(first);
                return false;
            }
            headerSeen = true;
            continue;
        }
        const EntryShape* shape = nullptr;
        for (const EntryShape& entry : kEntries) {
            if (keyword == entry.keyword)
                shape = &entry;
        }
        if (shape == nullptr) {
            error = where + "unknown entry " + quoted(keyword);
            return false;
        }
        // For example "parameter 3" is missing a field, and "parameter 3 0.5 x" reports extra
        // field 'x'.
        if (words.size() - 1 != shape->fieldCount) {
            const std::string form = "'" + keyword + " " + shape->fields + "'";
            error = words.size() - 1 < shape->fieldCount
                        ? where + form + " is missing a field"
                        : where + "extra field " + quoted(words[shape->fieldCount + 1]) + " after " + form;
            return false;
        }
        if (keyword == "unique-id") {
            int32_t fileId = 0;
            if (!parseUniqueId(first, fileId)) {
                error = where + "malformed unique-id (0x and at most eight hexadecimal digits, as " +
                        hexCode(instrument.uniqueId()) + ")";
                return false;
            }
            // The unique-id line is optional. A file without one is taken for any instrument, as
            // long as its indices are in range.
            if (fileId != instrument.uniqueId()) {
                error = "the state belongs to instrument '" + fourCharText(fileId) + "', not '" +
                        fourCharText(instrument.uniqueId()) + "'";
                return false;
            }
        } else if (keyword == "program") {
            // When programCount() is 0, any program line is out of range.
            if (!parseInteger(first, program) || program < 0 || program >= instrument.programCount()) {
                error = where + "program out of range";
                return false;
            }
        } else {
            long long index = 0;
            float value = 0.0f;
            if (!parseInteger(first, index) || index < 0 || index >= instrument.parameterCount()) {
                error = where + "parameter index out of range";
                return false;
            }
            if (!parseUnitFloat(second, value)) {
                error = where + "parameter value must be a number from 0 to 1";
                return false;
            }
            assignments.push_back({static_cast<int32_t>(index), value});
        }
    }
    // A file of only blank and comment lines never sets headerSeen.
    if (!headerSeen) {
        error = "not a parameter state file (it is empty)";
        return false;
    }

    // The program is set before any parameter.
    if (program >= 0)
        instrument.setCurrentProgram(static_cast<int32_t>(program));
    // Only each parameter's last value is set, in file order: a file that sets
    // one parameter a million times costs the instrument one change.
    std::vector<size_t> lastAssignment(static_cast<size_t>(instrument.parameterCount()));
    // Records, for each parameter, the position of its last assignment. For example, if parameter
    // 2 is assigned at positions 0 and 3, then lastAssignment[2] is 3 and only position 3 is
    // applied.
    for (size_t i = 0; i < assignments.size(); ++i)
        lastAssignment[static_cast<size_t>(assignments[i].index)] = i;
    for (size_t i = 0; i < assignments.size(); ++i) {
        if (lastAssignment[static_cast<size_t>(assignments[i].index)] == i)
            instrument.setParameter(assignments[i].index, assignments[i].value);
    }
    return true;
}

bool saveInstrumentState(HostedInstrument& instrument, const std::string& path, std::string& error)
{
    // The instrument's own block is saved as it is; the text form is used only without one.
    if (instrument.hasStateData()) {
        std::vector<uint8_t> block;
        if (!instrument.saveStateData(block, error))
            return false;
        return writeWholeFile(path, block, error);
    }
    std::string text;
    if (!formatParameterState(instrument, text, error))
        return false;
    return writeWholeFile(path, std::vector<uint8_t>(text.begin(), text.end()), error);
}

bool loadInstrumentState(HostedInstrument& instrument, const std::string& path, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, "state file", kMaximumStateFileSize, bytes, error))
        return false;
    // An empty file is refused by this message whichever form the instrument uses.
    if (bytes.empty()) {
        error = "the state file " + quoted(path) + " is empty";
        return false;
    }
    if (instrument.hasStateData()) {
        if (!instrument.loadStateData(bytes)) {
            error = "the instrument rejected the state in " + quoted(path);
            return false;
        }
        return true;
    }
    std::string reason;
    if (!applyParameterState(instrument, std::string(bytes.begin(), bytes.end()), reason)) {
        error = quoted(path) + ": " + reason;
        return false;
    }
    return true;
}
