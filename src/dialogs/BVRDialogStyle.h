#ifndef BVRDIALOGSTYLE_H
#define BVRDIALOGSTYLE_H

#include <QString>

// The style sheets of the touch dialogs, the switches and the list selector, kept
// together so that their shared colours stay in step.
namespace BVRDialogStyle {

// The touch dialog: white everywhere, a dark title bar and its Close button.
QString touchDialog();
QString titleBar();
QString closeButton();

// Rows of the about and what's-new columns: black text on white with a light grey
// line under each row.
QString aboutRow();
// The address row keeps the window's label font size.
QString aboutLinkRow();
QString aboutIconRow();
QString newsRow(bool welcome);

// The preferences: rows with a bottom line, headings without, and the switches and
// drop-down buttons.
QString preferencesRow();
QString preferencesHeading();
QString preferencesButton();

// The list selector's translucent sheet, header and list.
QString listSelector();
QString listSelectorFrame();
QString listSelectorPrompt();
QString listSelectorCancel();
QString listSelectorTree();

} // namespace BVRDialogStyle

#endif // BVRDIALOGSTYLE_H
