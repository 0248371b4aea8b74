#ifndef BVROPENFILEDIALOG_H
#define BVROPENFILEDIALOG_H

#include <QModelIndex>
#include <QWidget>

class BVRDirModel;
class BVRModalLoop;

namespace Ui {
class BVROpenFileDialog;
}

// The touch file browser: a dimmed full-window overlay with the listed folder's path
// and Cancel above a kinetic list of its folders and documents. exec blocks the caller
// in a nested event loop until a document is tapped or Cancel is pressed; afterwards
// getSelectedFile holds the chosen path, or a null string after Cancel.
class BVROpenFileDialog : public QWidget
{
    Q_OBJECT

public:
    explicit BVROpenFileDialog(QWidget *parent = nullptr);
    ~BVROpenFileDialog() override;

    void setPath(const QString &path);
    void setNameFilters(const QStringList &filters);
    void exec();
    QString getSelectedFile() const;

private slots:
    void onItemClicked(const QModelIndex &index);
    void onFileSelected();
    void onDirChanged(const QString &dir);
    void on_cancelButton_clicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Ui::BVROpenFileDialog *ui;
    BVRModalLoop *loop;
    BVRDirModel *model;
};

#endif // BVROPENFILEDIALOG_H
