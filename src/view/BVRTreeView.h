#ifndef BVRTREEVIEW_H
#define BVRTREEVIEW_H

#include "IScrollable.h"

#include <QTreeView>

class BVRKineticScroller;

// The touch list of the file browser and the list selector: scrolled per pixel by its
// own kinetic scroller, it highlights the touched row as the finger goes down and
// sees only the replayed press and release of real taps, so it clicks only for taps.
// Its property "portrait" tells whether it is higher than wide, for the style sheets
// of its dialogs: wide side insets suit a landscape screen, on a portrait one they
// would leave names a few letters wide.
class BVRTreeView : public QTreeView, public IScrollable
{
    Q_OBJECT

public:
    explicit BVRTreeView(QWidget *parent = nullptr);
    ~BVRTreeView() override;

    BVRKineticScroller *getKineticScroller() const { return scroller; }

    // IScrollable
    QPoint getScrollPosition() const override;
    QPoint getMaxScrollPosition() const override;
    void setScrollPosition(const QPoint &pos) override;
    void installScrollFilter(QObject *filter) override;
    void removeScrollFilter(QObject *filter) override;
    QPoint mapFromGlobalPos(const QPoint &global) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void onMouseClick(QPoint pos);

private:
    BVRKineticScroller *scroller = nullptr;
};

#endif // BVRTREEVIEW_H
