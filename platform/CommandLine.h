#pragma once
// The command line every program shares: --help and --version beside the program's own
// options, parsed from argv before any application object exists, so that both answer
// without a display. Help and version go to standard output with exit status 0; a usage
// error goes to standard error with the program's usage status.
//
//   platform::CommandLine line("qrb-track", "Tracks parcels from the command line.");
//   const QCommandLineOption user("user", "Signs in as ID.", "ID");
//   line.Parser().addOption(user);
//   if (const std::optional<int> status = line.Process(argc, argv, 64))
//     return *status;
//   ... line.Parser().value(user) ...
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// The version all programs report.
QString ProgramVersion();

class CommandLine {
public:
  CommandLine(const char *program, const QString &description);

  // Add the program's own options and positional arguments here before Process.
  QCommandLineParser &Parser() { return parser_; }

  // What parsing asks to end with: the help or version text (status 0), or an error.
  struct Answer {
    int status = 0;
    QString text; // help or version text, or the bare error
  };
  // Parses without printing: nothing when the program goes on.
  std::optional<Answer> Parse(const QStringList &arguments, int usageStatus = 2);

  // Parses the arguments (argv[0] first) and prints what Parse answers. Returns the status to end
  // with now: 0 after
  // --help or --version, usageStatus after an unknown option or a missing value (and, when
  // positional arguments are not allowed, after one given); nothing when the program goes on.
  std::optional<int> Process(int argc, char **argv, int usageStatus = 2);
  std::optional<int> Process(const QStringList &arguments, int usageStatus = 2);

  // Refuses a usage error found after parsing: prints it with the hint and returns usageStatus.
  int Refuse(const QString &error, int usageStatus = 2) const;

  // Help text with the program's name in its usage line.
  QString HelpText() const;
  QString VersionText() const;

  // Positional arguments are refused unless the program declares some or allows them.
  void AllowPositionalArguments() { positionalAllowed_ = true; }

private:
  QString program_;
  QCommandLineParser parser_;
  QCommandLineOption help_;
  QCommandLineOption version_;
  bool positionalAllowed_ = false;
};

// The arguments of argv as the parser takes them (local 8-bit decoding, as Qt does).
QStringList ArgumentList(int argc, char **argv);

} // namespace platform
