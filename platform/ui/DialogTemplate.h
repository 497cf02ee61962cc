#pragma once
// Dialogs built from control tables, the way a resource template describes them: each
// control has a number, a kind, a text, a position and size in dialog units and style
// flags. Dialog units follow the dialog font: x units are a quarter of the average
// character width, y units an eighth of the character height. Every control is named
// "c<number>"; a static text names the control that follows it for accessibility.
// Push buttons 1 and 2 call the dialog's accept() and reject(), which a dialog overrides
// for its OK and Cancel steps.
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <span>

class QDialog;

namespace platform::ui {

enum class ControlKind {
  PushButton,
  Edit,     // single line, or multi-line with kMultiline
  Static,   // text; "&" marks the mnemonic of the control that follows
  GroupBox, // titled frame; drawn behind the controls inside it
  ListBox,
  ComboBox,  // drop-down list
  ComboEdit, // drop-down with an edit field
  CheckBox,
  RadioButton, // kGroup starts a new group of exclusive buttons
  BlackLine,   // horizontal black rule (height ignored)
  BlackFrame,  // black rectangle outline
  Icon,        // text is the image's resource path
  Custom,      // made by the dialog's factory (owner-drawn controls)
};

enum ControlStyle : unsigned {
  kUpperCase = 1u << 0, // letters become upper case while typed
  kHidden = 1u << 1,
  kDisabled = 1u << 2,
  kDefault = 1u << 3, // the default push button
  kPassword = 1u << 4,
  kMultiline = 1u << 5,
  kReadOnly = 1u << 6,
  kSorted = 1u << 7,
  kGroup = 1u << 8, // first radio button of a group
  kVScroll = 1u << 9,
  kNoTabStop = 1u << 10,
  kRight = 1u << 11,      // right-aligned text
  kCenter = 1u << 12,     // centred text
  kWantReturn = 1u << 13, // Enter makes a new line in a multi-line edit (else Ctrl+Enter)
  kBold = 1u << 14,
  kNoPrefix = 1u << 15,    // '&' in a static text is shown as it is
  kHScroll = 1u << 16,     // horizontal scroll bar on a multi-line edit
  kAutoHScroll = 1u << 17, // a multi-line edit scrolls sideways instead of wrapping lines
  kAutoVScroll = 1u << 18, // a multi-line edit scrolls down instead of stopping when full
};

struct ControlSpec {
  int id = 0;
  ControlKind kind = ControlKind::Static;
  const char *text = "";            // Latin-1
  int x = 0, y = 0, cx = 0, cy = 0; // dialog units
  unsigned style = 0;
  int limit = 0; // typing limit of an edit, 0 = none
};

struct DialogSpec {
  int id = 0;
  const char *caption = "";
  int cx = 0, cy = 0; // client size in dialog units
  std::span<const ControlSpec> controls;
  const char *fontFamily = "MS Sans Serif";
  int pointSize = 8;
};

// Makes a Custom control; returns null to leave a plain placeholder widget.
using ControlFactory = std::function<QWidget *(const ControlSpec &spec, QWidget *parent)>;

// The font for a family named by the system: "MS Sans Serif" becomes the system sans font,
// "Courier New" Liberation Mono; other names are used as given.
QFont MapFont(const QString &family, int pointSize);

// The templates were laid out for a desktop whose own font was 8 points: a dialog font
// grows and shrinks with the desktop's (QGuiApplication::font()), and with it the dialog
// units, so a larger desktop font makes larger dialogs rather than clipped texts.
inline constexpr int kTemplateDesktopPoints = 8;
// The point size a template font of pointSize gets on this desktop.
int DesktopPointSize(int pointSize);
// MapFont at the desktop's size: the font BuildDialog gives a dialog.
QFont DialogFont(const QString &family, int pointSize);

// Pixels for dialog units with a font.
int DialogUnitsToPixelsX(const QFont &font, int units);
int DialogUnitsToPixelsY(const QFont &font, int units);

// Builds the controls into dialog (caption, font, white background, fixed size); the
// dialog's objectName becomes "d<id>". A dialog without a parent opens centred over the
// main window. Returns false when a control could not be made.
bool BuildDialog(QDialog *dialog, const DialogSpec &spec, const ControlFactory &factory = {});

// Builds controls into any widget (a window's client area) with the same rules.
bool BuildControls(QWidget *parent, std::span<const ControlSpec> controls, const QFont &font,
                   const ControlFactory &factory = {});

// The program's main window (the first visible main window), or null.
QWidget *MainWindow();

// The control numbered id inside parent, or null.
QWidget *Control(const QWidget *parent, int id);
template <class T> T *ControlAs(const QWidget *parent, int id) {
  return qobject_cast<T *>(Control(parent, id));
}

// Text of a control: edit text, label text, button text, combo edit or current text,
// list box current item, group title. Empty for an unknown control.
QString ControlText(const QWidget *parent, int id);
// Sets the text the same way; false when there is no such control.
bool SetControlText(QWidget *parent, int id, const QString &text);
// Checked state of a check box or radio button.
bool IsControlChecked(const QWidget *parent, int id);
void SetControlChecked(QWidget *parent, int id, bool checked);
// Enables or disables, shows or hides one control.
void EnableControl(QWidget *parent, int id, bool enabled);
void ShowControl(QWidget *parent, int id, bool shown);
// Gives one control the focus; a line edit also gets its text selected.
void FocusControl(QWidget *parent, int id);
// Changes an edit's typing limit (0 = none).
void SetControlLimit(QWidget *parent, int id, int limit);
// Rewrites what the user pastes into an edit (the paste key, and the menu's Paste in a
// multi-line edit): the filter gets the pasted text and returns the text to put in, or
// nothing to let the paste run as usual. Typing limits still apply to what goes in.
using PasteFilter = std::function<std::optional<QString>(const QString &pasted)>;
void SetPasteFilter(QWidget *parent, int id, PasteFilter filter);

} // namespace platform::ui
