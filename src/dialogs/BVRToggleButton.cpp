/*
 * Implements the picture switch. The button is made checkable, gets its on and off pictures, and
 * has toggled wired to checkStateChanged, which shows the matching picture.
 */
#include "BVRToggleButton.h"

BVRToggleButton::BVRToggleButton(QWidget *parent)
    : QPushButton(parent)
{
    setCheckable(true);
    setIconSize(QSize(76, 32));
    setIcons(QPixmap(QStringLiteral(":/icons/icons/toggle-on.png")),
             QPixmap(QStringLiteral(":/icons/icons/toggle-off.png")));
    connect(this, &QAbstractButton::toggled, this, &BVRToggleButton::checkStateChanged);
}

BVRToggleButton::~BVRToggleButton() = default;

void BVRToggleButton::setIcons(const QPixmap &on, const QPixmap &off)
{
    onIcon = QIcon(on);
    offIcon = QIcon(off);
    // Applied at once, since toggled fires only on a change of state.
    checkStateChanged(isChecked());
}

void BVRToggleButton::checkStateChanged(bool checked)
{
    setIcon(checked ? onIcon : offIcon);
}
