#pragma once
// Message boxes. Every box of the program goes through ShowMessage; the widget library
// installs a responder that shows a real box, tests install ScriptedMessageBoxes.
// Without any responder (command-line tools) a box is written to stderr and answered Ok.
#include <QList>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>

namespace platform {

enum class Buttons { Ok, OkCancel };
enum class Icon { None, Information, Warning, Error, Question };
enum class Answer { Ok, Cancel, Action };

// One box as it was asked for.
struct MessageRequest {
  QString text;
  QString caption;
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::None;
  // A button beside OK that leads to the fix (say, the dialog to fill in); empty for none.
  QString action;
};

// Shows a box and returns the user's answer.
class MessageBoxResponder {
public:
  virtual ~MessageBoxResponder() = default;
  // Answers one box; owner is the window the box belongs to (may be null).
  virtual Answer Respond(const MessageRequest &request, QObject *owner) = 0;
};

// The application title, the caption of every box that has none of its own.
inline constexpr const char *kDefaultCaption = "Velantra";

// Shows a box through the installed responder; Cancel is only possible with OkCancel.
Answer ShowMessage(const QString &text,
                   const QString &caption = QString::fromLatin1(kDefaultCaption),
                   Buttons buttons = Buttons::Ok, Icon icon = Icon::None, QObject *owner = nullptr);

// An OK box with a second button named action; Answer::Action when that button was chosen.
Answer ShowMessageWithAction(const QString &text, const QString &caption, Icon icon, QObject *owner,
                             const QString &action);

// Installs the responder used from now on (not owned); returns the previous one.
MessageBoxResponder *SetMessageBoxResponder(MessageBoxResponder *responder);

// Test responder: installs itself for its lifetime, records every box and answers from a
// queue (Ok once the queue is empty). A hook may look at the program's state while the box
// is "open" and may choose the answer itself.
class ScriptedMessageBoxes : public MessageBoxResponder {
public:
  ScriptedMessageBoxes();
  ~ScriptedMessageBoxes() override;
  ScriptedMessageBoxes(const ScriptedMessageBoxes &) = delete;
  ScriptedMessageBoxes &operator=(const ScriptedMessageBoxes &) = delete;

  // Queues the answer to the next unanswered box.
  void Queue(Answer answer) { answers_.push_back(answer); }
  // Called for every box before the queue; returning true means *answer was set.
  void SetHook(std::function<bool(const MessageRequest &, Answer *answer)> hook) {
    hook_ = std::move(hook);
  }
  // Every box shown so far, oldest first.
  const QList<MessageRequest> &Shown() const { return shown_; }
  // Texts of every box shown so far.
  QStringList Texts() const;
  // Forgets the boxes shown so far.
  void Clear() { shown_.clear(); }

  Answer Respond(const MessageRequest &request, QObject *owner) override;

private:
  MessageBoxResponder *previous_ = nullptr;
  QList<MessageRequest> shown_;
  std::deque<Answer> answers_;
  std::function<bool(const MessageRequest &, Answer *)> hook_;
};

} // namespace platform
