#pragma once
// The About box: program name and version, author and copyright, the program icon, OK.

#include <QDialog>

class CAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutBox(QWidget* parent = nullptr);
};
