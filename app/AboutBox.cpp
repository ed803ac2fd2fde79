#include "app/AboutBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "app/Icons.h"

CAboutBox::CAboutBox(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("About Dovrel 1.5"));
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setObjectName("aboutIcon");
    icon->setPixmap(AppIcon().pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* version = new QLabel(tr("Dovrel Version 1.5"), this);
    version->setObjectName("aboutVersion");
    auto* author = new QLabel(tr("Mirel developers <mirel@example.org>"), this);
    author->setObjectName("aboutAuthor");
    auto* copyright = new QLabel(tr("Copyright (C) 2026 the Mirel developers"), this);
    copyright->setObjectName("aboutCopyright");

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(16);
    grid->addWidget(icon, 0, 0, 3, 1);
    grid->addWidget(version, 0, 1);
    grid->addWidget(author, 1, 1);
    grid->addWidget(copyright, 2, 1);
    grid->addWidget(ok, 0, 2, Qt::AlignTop);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}
