#ifndef BVRELIDEDLABEL_H
#define BVRELIDEDLABEL_H

#include <QLabel>

// A one-line label for a text that may be longer than the room it gets, such as a
// path: it shows the end of the text, its start given way to "…", cut between
// letters, at whatever width it has. text() stays whole.
class BVRElidedLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString shownText READ shownText)

public:
    explicit BVRElidedLabel(QWidget *parent = nullptr);
    ~BVRElidedLabel() override;

    // The text as shown at the label's current width.
    QString shownText() const;

    // No wider than "…": the layout gives the label what room there is.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

#endif // BVRELIDEDLABEL_H
