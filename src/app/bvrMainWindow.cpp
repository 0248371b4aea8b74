#include "bvrMainWindow.h"

bvrMainWindow::bvrMainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("bvrMainWindow"));
    setStyleSheet(QStringLiteral("QMainWindow { background-color: black; }"));
}

bvrMainWindow::~bvrMainWindow() = default;

void bvrMainWindow::restoreScrollPosition()
{
}
