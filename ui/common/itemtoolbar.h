#pragma once
// A window's toolbar of named items: each item carries its name as object name, the window acts on
// the clicked item's name and finds items by it. Text under the icon; never moved or floated.
#include <QIcon>
#include <QToolBar>

class ItemToolbar : public QToolBar
{
    Q_OBJECT
public:
    explicit ItemToolbar(const QString &name, QWidget *parent = nullptr);

    // The picture of a toolbar button, by its file name in the resources; shared once loaded.
    static QIcon Picture(const QString &fileName);

signals:
    // An item was clicked; spaces and separators are never reported.
    void ItemClicked(const QString &name);

protected:
    QAction *AddButton(const char *name, const char *caption, const char *picture, bool toggle = false);
    QAction *AddSeparator(const char *name);
    QAction *AddSpace(const char *name);
    // Takes up the free width, so that the items after it stand at the right end.
    QAction *AddFlexibleSpace(const char *name);
};
