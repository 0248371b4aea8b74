#ifndef BVRMAINWINDOW_H
#define BVRMAINWINDOW_H

#include <QMainWindow>

// The reader's only top-level window. For now it is the bare frame that start-up
// shows; the page views, bars and commands are added to it as they land.
class bvrMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit bvrMainWindow(QWidget *parent = nullptr);
    ~bvrMainWindow() override;

    void restoreScrollPosition();
};

#endif // BVRMAINWINDOW_H
