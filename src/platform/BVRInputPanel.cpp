/*
 * Forwards keyboard requests to the application's input method, and each call does nothing when
 * there is none; instance returns the panel installed with setInstance, or else a default that
 * lasts for the whole program.
 */
#include "BVRInputPanel.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QWidget>

namespace {
BVRInputPanel *g_panel = nullptr;
}

BVRInputPanel::~BVRInputPanel() = default;

bool BVRInputPanel::isAvailable() const
{
    return QGuiApplication::inputMethod() != nullptr;
}

void BVRInputPanel::show(QWidget *focusWidget)
{
    // Input-method events reach only widgets with this attribute, so it is set before the keyboard
    // opens.
    if (focusWidget)
        focusWidget->setAttribute(Qt::WA_InputMethodEnabled, true);
    if (QInputMethod *im = QGuiApplication::inputMethod())
        im->show();
}

void BVRInputPanel::hide()
{
    if (QInputMethod *im = QGuiApplication::inputMethod())
        im->hide();
}

void BVRInputPanel::reset()
{
    if (QInputMethod *im = QGuiApplication::inputMethod())
        im->reset();
}

BVRInputPanel *BVRInputPanel::instance()
{
    static BVRInputPanel defaultPanel;
    return g_panel ? g_panel : &defaultPanel;
}

void BVRInputPanel::setInstance(BVRInputPanel *panel)
{
    g_panel = panel;
}
