#include "platform/MessageBox.h"

#include "platform/Logging.h"

namespace platform {

namespace {
MessageBoxResponder *installedResponder = nullptr;
} // namespace

Answer ShowMessage(const QString &text, const QString &caption, Buttons buttons, Icon icon,
                   QObject *owner) {
  MessageRequest request{text, caption, buttons, icon};
  if (installedResponder) {
    const Answer answer = installedResponder->Respond(request, owner);
    return buttons == Buttons::Ok ? Answer::Ok : answer;
  }
  // No screen to show it on: the message goes to standard error.
  qCWarning(MessageLog).noquote() << QStringLiteral("[%1] %2").arg(caption, text);
  return Answer::Ok;
}

MessageBoxResponder *SetMessageBoxResponder(MessageBoxResponder *responder) {
  MessageBoxResponder *previous = installedResponder;
  installedResponder = responder;
  return previous;
}

ScriptedMessageBoxes::ScriptedMessageBoxes() : previous_(SetMessageBoxResponder(this)) {}

ScriptedMessageBoxes::~ScriptedMessageBoxes() {
  SetMessageBoxResponder(previous_);
}

QStringList ScriptedMessageBoxes::Texts() const {
  QStringList texts;
  for (const MessageRequest &request : shown_)
    texts << request.text;
  return texts;
}

Answer ScriptedMessageBoxes::Respond(const MessageRequest &request, QObject *) {
  shown_.append(request);
  Answer answer = Answer::Ok;
  if (hook_ && hook_(request, &answer))
    return answer;
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  return answer;
}

} // namespace platform
