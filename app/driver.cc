#include "app/driver.h"

#include <vector>

#include "app/check.h"
#include "app/command_line.h"
#include "app/file_checks.h"
#include "convert/column_list.h"
#include "convert/list_writer.h"
#include "platform/platform.h"
#include "textio/console.h"
#include "textio/io_check.h"

std::string InputFileName;
std::string OutputFileName;
bool OverwriteCheck = true;
TextInput* InputFile = nullptr;
TextOutput* OutputFile = nullptr;

namespace {

constexpr std::uint32_t kPlaceUsage1 = 0x00401010;
constexpr std::uint32_t kPlaceUsage2 = 0x00401018;
constexpr std::uint32_t kPlaceInputPrompt = 0x00401020;
constexpr std::uint32_t kPlaceInputName = 0x00401028;
constexpr std::uint32_t kPlaceOutputPrompt = 0x00401030;
constexpr std::uint32_t kPlaceOutputName = 0x00401038;
constexpr std::uint32_t kPlaceNameTooLong = 0x00401040;
constexpr std::uint32_t kPlaceNameNotRepresentable = 0x00401048;
constexpr std::uint32_t kPlaceOpenInput = 0x00401050;
constexpr std::uint32_t kPlaceEmptyLine = 0x00401058;
constexpr std::uint32_t kPlaceOpenOutput = 0x00401060;
constexpr std::uint32_t kPlaceCountLine = 0x00401070;
constexpr std::uint32_t kPlaceCloseInput = 0x00401078;
constexpr std::uint32_t kPlaceCloseOutput = 0x00401080;
constexpr std::uint32_t kPlaceHelp = 0x00401090;
constexpr std::uint32_t kPlaceVersion = 0x00401098;
constexpr std::uint32_t kPlaceBadColumns = 0x004010A0;
constexpr std::uint32_t kPlaceNoSuchColumn = 0x004010A8;
constexpr std::uint32_t kPlaceColumnsShown = 0x004010B0;
constexpr std::uint32_t kPlaceNoSuchColumnClose = 0x004010B8;
constexpr std::uint32_t kPlaceRefusalClose = 0x00401270;
constexpr std::uint32_t kPlaceNotMemberListClose = 0x004012A0;

// How the orderly stops end. A missing input is a failure a script must see:
// the code for a file that is not found. A question that met the end of the
// input was not answered: a script that forgot -O must see that nothing was
// converted.
constexpr int kInputAbsentStatus = platform::kErrorFileNotFound;
constexpr int kNotMemberListStatus = platform::kErrorInvalidData;
constexpr int kRefusedStatus = 0;
constexpr int kNoAnswerStatus = platform::kErrorFileExists;
constexpr int kBadColumnsStatus = platform::kErrorInvalidParameter;

constexpr std::string_view kHelp[] = {
    "Usage: rostrix [-O] [INPUT [OUTPUT]]",
    "       rostrix --columns=COLUMNS [-O] [INPUT [OUTPUT]]",
    "       rostrix --check[=all] [LIST ...]",
    "       rostrix --check[=all] --columns=COLUMNS [LIST ...]",
    "       rostrix --help | --version",
    "",
    "Converts the comma-separated member list INPUT into the list membership",
    "file OUTPUT (a header line, then one tab-separated line per member).",
    "Names not given are asked for; an empty name is standard input or output.",
    "",
    "  -O, -o, /O   replace an existing OUTPUT without asking",
    "  --columns=COLUMNS",
    "               read INPUT (or each LIST) as an export: cells separated by",
    "               commas, semicolons or TABs, double quotes as spreadsheets",
    "               write them, a header naming the columns. COLUMNS names up",
    "               to five columns, by name or by number (1 is the first), in",
    "               the order member, description, mode, flag D, flag N; +",
    "               joins columns, an empty one keeps the default:",
    "               --columns=\"Email Address,First Name+Last Name\"",
    "  --check      read each LIST (standard input when none is named) as the",
    "               conversion would, write nothing, and print what makes the",
    "               list read wrongly, the lines the conversion would change",
    "               or cut (a few of each kind), and a summary per list",
    "  --check=all  the same, with every line that has a finding",
    "  --help       print this help",
    "  --version    print the version",
    "",
    "Options stand before the names: --check or --check=all first, then",
    "--columns and -O in either order, each once.",
    "",
    "Exit status: 0 converted, or the overwrite refused; --check: no findings",
    "             1 --check: findings",
    "             2 the input file or a LIST was not found",
    "             13 the input file is no member list",
    "             32 --check: a LIST was in use (being written)",
    "             80 the overwrite question met the end of the input",
    "             87 a bad column list, or a named column no header holds",
    "             123 Windows: a file name the ANSI code page cannot hold",
    "             206 a file name longer than 63 bytes",
    "             other: the number of the run-time error report",
};

TextInput input_file;
TextOutput output_file;
// The command line cut into arguments, once, at the start of the run; and
// cut again from the text without nearest fits, where an argument differs
// only when the system code page could not hold one of its characters.
std::vector<std::string> arguments;
std::vector<std::string> exact_arguments;
// The options before the names, and the column list of --columns (none
// when it is not given: the input is a member list).
Options options;
ColumnList columns;
ExportReader export_reader;

// A longer name would name a file the user never meant: it is refused.
[[noreturn]] void RefuseLongName(std::string_view name) {
  ConsoleWriteLine(
      "ERROR -- File name too long:  ",
      platform::NameForConsole(name.substr(0, platform::kMaxNameLength)));
  CheckIo(kPlaceNameTooLong);
  FlushOutputAndExit(platform::kErrorFilenameTooLong);
}

// So would a name the system can only approximate: Windows opens the
// nearest fit of an omega as an O, a file the user never named.
[[noreturn]] void RefuseInexactName(std::string_view name) {
  ConsoleWriteLine("ERROR -- File name not representable:  ",
                   platform::NameForConsole(name));
  CheckIo(kPlaceNameNotRepresentable);
  FlushOutputAndExit(platform::kErrorInvalidName);
}

bool IsExactArgument(std::size_t index) {
  return index < exact_arguments.size() &&
         arguments[index] == exact_arguments[index];
}

// Refuses the first of the arguments from `first` on that the system code
// page cannot hold exactly.
void RefuseInexactArguments(std::size_t first) {
  for (std::size_t index = first; index < arguments.size(); ++index) {
    if (!IsExactArgument(index)) {
      RefuseInexactName(arguments[index]);
    }
  }
}

void TakeArgument(std::size_t index, std::string* name) {
  const std::string& argument = arguments[index];
  if (!IsExactArgument(index)) {
    RefuseInexactName(argument);
  }
  if (argument.size() > platform::kMaxNameLength) {
    RefuseLongName(argument);
  }
  *name = argument;
  KeepConsoleOffFile(*name);
}

// The limit counts the name as the system will see it (converted from the
// console's code page, quotes removed), so the line is read up to the most
// bytes such a name can take before that, and refused as soon as one more
// arrives: a source without line ends is never read whole.
void AskForName(std::string_view prompt, std::uint32_t prompt_place,
                std::string* name, std::uint32_t name_place) {
  ConsoleWrite(prompt);
  CheckIo(prompt_place);
  bool too_long = false;
  ReadConsoleName(StandardInput(),
                  platform::TypedNameBound(platform::kMaxNameLength), name,
                  &too_long);
  CheckIo(name_place);
  if (too_long) {
    RefuseLongName(*name);
  }
  if (platform::TypedNameToSystem(name) != 0) {
    RefuseInexactName(*name);
  }
  if (name->size() > platform::kMaxNameLength) {
    RefuseLongName(*name);
  }
  if (IsUsableName(*name)) {  // one with a NUL byte names no file
    KeepConsoleOffFile(*name);
  }
}

void ShowUsage() {
  ConsoleWriteLine("Rostrix (-O) (Comma.txt) (New.ZKT)");
  CheckIo(kPlaceUsage1);
  ConsoleWriteLine("All parameters optional. -O skips file overwrite check.");
  CheckIo(kPlaceUsage2);
}

void ObtainNames() {
  std::size_t first = options.first_name;
  std::size_t count = arguments.size() - first;
  OverwriteCheck = !options.no_overwrite_check;
  if (count == 1) {
    TakeArgument(first, &InputFileName);
    AskForName("Enter Output File: ", kPlaceOutputPrompt, &OutputFileName,
               kPlaceOutputName);
  } else if (count == 2) {
    TakeArgument(first, &InputFileName);
    TakeArgument(first + 1, &OutputFileName);
  } else {
    ShowUsage();
    AskForName("Enter Input File: ", kPlaceInputPrompt, &InputFileName,
               kPlaceInputName);
    AskForName("Enter Output File: ", kPlaceOutputPrompt, &OutputFileName,
               kPlaceOutputName);
  }
}

void OpenInputFile() {
  if (InputFileName.empty()) {
    InputFile = StandardInput();
    RecordFailure(platform::HoldStandardInputForReading());
    CheckIo(kPlaceOpenInput);
    return;
  }
  platform::FileHandle file = platform::kNoFile;
  RecordFailure(IsUsableName(InputFileName)
                    ? platform::OpenForReading(InputFileName, &file)
                    : platform::kErrorInvalidName);
  CheckIo(kPlaceOpenInput);
  OpenTextInput(&input_file, file);
  InputFile = &input_file;
}

// Creates the output file; an object of a kind the system cannot tell is
// closed again and refused.
int CreateOutputFile(platform::FileHandle* file, platform::FileKind* kind) {
  *kind = platform::FileKind::kUnknown;
  if (!IsUsableName(OutputFileName)) {
    return platform::kErrorInvalidName;
  }
  int code = platform::CreateForWriting(OutputFileName, file);
  if (code != 0) {
    return code;
  }
  *kind = platform::QueryFileKind(*file);
  if (*kind == platform::FileKind::kUnknown) {
    platform::CloseFile(*file);
    return platform::kErrorUnknownKind;
  }
  return 0;
}

void OpenOutputFile() {
  if (OutputFileName.empty()) {
    OutputFile = StandardOutput();
    RecordFailure(platform::HoldStandardOutputForWriting());
    CheckIo(kPlaceOpenOutput);
    return;
  }
  platform::FileHandle file = platform::kNoFile;
  platform::FileKind kind;
  RecordFailure(CreateOutputFile(&file, &kind));
  CheckIo(kPlaceOpenOutput);
  OpenTextOutput(&output_file, file, kind);
  OutputFile = &output_file;
}

// Closes InputFile (standard input stays open); leaves a failure pending.
void CloseInputFile() {
  if (!IsStandardInput(InputFile)) {
    RecordFailure(platform::CloseFile(InputFile->handle));
  }
}

void CloseOutputFile() {
  FlushTextOutput(OutputFile);
  if (!IsStandardOutput(OutputFile)) {
    RecordFailure(platform::CloseFile(OutputFile->handle));
  }
}

// An orderly stop after the input is open: closes it and ends the run.
[[noreturn]] void StopRun(std::uint32_t close_place, int status) {
  CloseInputFile();
  CheckIo(close_place);
  FlushOutputAndExit(status);
}

// Reads an export up to its header; a named column that no header holds
// stops the run before the output file is looked at.
void StartExportOrStop() {
  OpenExportReader(&export_reader, InputFile, columns);
  ExportStart start;
  if (StartExport(&export_reader, &start)) {
    return;
  }
  ConsoleWriteLine("ERROR -- No such column:  ",
                   platform::NameForConsole(start.missing_name));
  CheckIo(kPlaceNoSuchColumn);
  ConsoleWriteLine(FirstRecordColumns(start));
  CheckIo(kPlaceColumnsShown);
  StopRun(kPlaceNoSuchColumnClose, kBadColumnsStatus);
}

void CheckOverwrite() {
  switch (ConfirmOverwrite(OutputFileName, OverwriteCheck,
                           IsStandardInput(InputFile))) {
  case Consent::kGiven:
    return;
  case Consent::kRefused:
    StopRun(kPlaceRefusalClose, kRefusedStatus);
  case Consent::kNoAnswer:
    StopRun(kPlaceRefusalClose, kNoAnswerStatus);
  }
}

// A line of the help text, CR LF added.
void HelpLine(std::string_view text) {
  ConsoleWriteLine(text);
  CheckIo(kPlaceHelp);
}

[[noreturn]] void ShowHelp() {
  for (std::string_view line : kHelp) {
    HelpLine(line);
  }
  FlushOutputAndExit(0);
}

[[noreturn]] void ShowVersion() {
  ConsoleWriteLine("rostrix ", ROSTRIX_VERSION);
  CheckIo(kPlaceVersion);
  FlushOutputAndExit(0);
}

// --help (or the system's own help option) and --version stand only as
// the first argument, and each one takes over the run.
void RunHelpOption() {
  if (arguments.empty()) {
    return;
  }
  if (arguments[0] == "--help" || platform::IsSystemHelpOption(arguments[0])) {
    ShowHelp();
  }
  if (arguments[0] == "--version") {
    ShowVersion();
  }
}

// A column list that cannot be read is refused before any file is opened.
// A name also matches a header cell that holds it in UTF-8, where the
// command line spells it otherwise: an export saved as UTF-8 and one saved
// in the system code page both have the column.
void TakeColumnList() {
  if (options.columns_given && !ParseColumnList(options.columns, &columns)) {
    ConsoleWriteLine("ERROR -- Bad column list:  ",
                     platform::NameForConsole(options.columns));
    CheckIo(kPlaceBadColumns);
    FlushOutputAndExit(kBadColumnsStatus);
  }
  for (std::vector<ColumnRef>& parts : columns.field) {
    for (ColumnRef& ref : parts) {
      ref.utf8_name = platform::Utf8Spelling(ref.name);
    }
  }
}

// The options before the names; --check takes over the run.
void ReadOptions() {
  options = TakeOptions(arguments);
  TakeColumnList();
  if (options.check) {
    RefuseInexactArguments(options.first_name);
    RunCheck(std::vector<std::string>(arguments.begin() + options.first_name,
                                      arguments.end()),
             columns, options.check_all);
  }
}

}  // namespace

void SelectFiles() {
  // Standard input may be read (names, the answer, the list): text written
  // to its own file would be read back.
  KeepConsoleOffFile("");
  ObtainNames();
  if (!CheckInputFile(InputFileName)) {
    FlushOutputAndExit(kInputAbsentStatus);
  }
  OpenInputFile();
  if (!CheckMemberList(InputFileName, InputFile)) {
    StopRun(kPlaceNotMemberListClose, kNotMemberListStatus);
  }
  // An export on standard input follows the dialogue, so its header is
  // looked for after the question; any other before it.
  bool export_follows = HasColumns(columns) && IsStandardInput(InputFile);
  if (HasColumns(columns) && !export_follows) {
    StartExportOrStop();
  }
  CheckOverwrite();
  if (export_follows) {
    StartExportOrStop();
  }
  ConsoleWriteLine("");
  CheckIo(kPlaceEmptyLine);
  OpenOutputFile();
}

void RunProgram() {
  arguments = CutCommandLine(platform::CommandLineText());
  exact_arguments = CutCommandLine(platform::ExactCommandLineText());
  RunHelpOption();
  ReadOptions();
  SelectFiles();
  if (HasColumns(columns)) {
    ConvertExportRecords(&export_reader, OutputFile, OutputFileName);
  } else {
    ConvertRecords(InputFile, OutputFile, OutputFileName);
  }
  ConsoleWriteLine(std::to_string(RecordCount), " Records converted");
  CheckIo(kPlaceCountLine);
  CloseInputFile();
  CheckIo(kPlaceCloseInput);
  CloseOutputFile();
  CheckIo(kPlaceCloseOutput);
  FlushOutputAndExit(0);
}
