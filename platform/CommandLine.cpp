#include "platform/CommandLine.h"

#include "qrb/BuildSettings.h"

#include <cstdio>

namespace platform {

namespace {

void Write(std::FILE *stream, const QString &text) {
  const QByteArray bytes = text.toLocal8Bit();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
  std::fflush(stream);
}

} // namespace

QString ProgramVersion() {
  return QStringLiteral(QRB_VERSION);
}

QStringList ArgumentList(int argc, char **argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i)
    arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

CommandLine::CommandLine(const char *program, const QString &description)
    : program_(QString::fromLatin1(program)),
      help_(QStringList{QStringLiteral("h"), QStringLiteral("help")},
            QStringLiteral("Shows this help and ends.")),
      version_(QStringList{QStringLiteral("version")},
               QStringLiteral("Shows the version and ends.")) {
  parser_.setApplicationDescription(description);
  parser_.addOption(help_);
  parser_.addOption(version_);
}

std::optional<int> CommandLine::Process(int argc, char **argv, int usageStatus) {
  return Process(ArgumentList(argc, argv), usageStatus);
}

std::optional<CommandLine::Answer> CommandLine::Parse(const QStringList &arguments,
                                                      int usageStatus) {
  if (!parser_.parse(arguments))
    return Answer{usageStatus, parser_.errorText()};
  if (parser_.isSet(help_))
    return Answer{0, HelpText()};
  if (parser_.isSet(version_))
    return Answer{0, VersionText()};
  if (!positionalAllowed_ && !parser_.positionalArguments().isEmpty())
    return Answer{usageStatus, QStringLiteral("Unexpected argument '%1'.")
                                   .arg(parser_.positionalArguments().constFirst())};
  return std::nullopt;
}

std::optional<int> CommandLine::Process(const QStringList &arguments, int usageStatus) {
  const std::optional<Answer> answer = Parse(arguments, usageStatus);
  if (!answer)
    return std::nullopt;
  if (answer->status != 0)
    return Refuse(answer->text, answer->status);
  Write(stdout, answer->text);
  return 0;
}

int CommandLine::Refuse(const QString &error, int usageStatus) const {
  Write(stderr, QStringLiteral("%1: %2\nTry '%1 --help'.\n").arg(program_, error));
  return usageStatus;
}

QString CommandLine::HelpText() const {
  // Without an application object the parser cannot know the program's name.
  QString text = parser_.helpText();
  const qsizetype end = text.indexOf(QLatin1Char('\n'));
  const QString usage = text.left(end);
  const qsizetype options = usage.indexOf(QLatin1String(" [options]"));
  const QString rest = options < 0 ? QString() : usage.mid(options);
  return QStringLiteral("Usage: ") + program_ + rest + text.mid(end);
}

QString CommandLine::VersionText() const {
  return QStringLiteral("%1 %2\n").arg(program_, ProgramVersion());
}

} // namespace platform
