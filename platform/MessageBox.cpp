/*
 * Passes each box request to the one installed responder, or to the log when there is none, and
 * narrows the reply to answers the caller offered. ScriptedMessageBoxes puts itself in that same
 * slot and remembers the responder it displaced.
 */
#include "platform/MessageBox.h"

#include "platform/Logging.h"

namespace platform {

namespace {

MessageBoxResponder *installedResponder = nullptr;

// Without a responder the box goes to stderr and is answered Ok.
Answer Ask(const MessageRequest &request, QObject *owner) {
  if (installedResponder)
    return installedResponder->Respond(request, owner);
  // No screen to show it on: the message goes to standard error.
  qCWarning(MessageLog).noquote() << QStringLiteral("[%1] %2").arg(request.caption, request.text);
  return Answer::Ok;
}

} // namespace

Answer ShowMessage(const QString &text, const QString &caption, Buttons buttons, Icon icon,
                   QObject *owner) {
  const Answer answer = Ask({text, caption, buttons, icon, {}}, owner);
  // A responder may return any Answer; one that was not offered becomes Ok.
  return buttons == Buttons::OkCancel && answer == Answer::Cancel ? Answer::Cancel : Answer::Ok;
}

Answer ShowMessageWithAction(const QString &text, const QString &caption, Icon icon, QObject *owner,
                             const QString &action) {
  const Answer answer = Ask({text, caption, Buttons::Ok, icon, action}, owner);
  return answer == Answer::Action && !action.isEmpty() ? Answer::Action : Answer::Ok;
}

MessageBoxResponder *SetMessageBoxResponder(MessageBoxResponder *responder) {
  MessageBoxResponder *previous = installedResponder;
  installedResponder = responder;
  return previous;
}

ScriptedMessageBoxes::ScriptedMessageBoxes() : previous_(SetMessageBoxResponder(this)) {}

ScriptedMessageBoxes::~ScriptedMessageBoxes() {
  // Nested instances must be destroyed in reverse order of creation, or a displaced responder
  // would be reinstated too early.
  SetMessageBoxResponder(previous_);
}

QStringList ScriptedMessageBoxes::Texts() const {
  QStringList texts;
  for (const MessageRequest &request : shown_)
    texts << request.text;
  return texts;
}

Answer ScriptedMessageBoxes::Respond(const MessageRequest &request, QObject *) {
  // Recorded before the hook runs, so the hook already finds this box in Shown(). When the hook
  // answers, the queue keeps its next answer for a later box.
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
