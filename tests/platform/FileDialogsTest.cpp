// The file dialogs' helper: the formats offered, the suffix a save adds, the remembered folders,
// through the real QFileDialog; and the colour dialog's settings.

#include <functional>

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/FileDialogs.h"
#include "platform/QtDialogs.h"
#include "platform/Settings.h"
#include "tests/support/QtPrinters.h"

namespace
{
struct FilterCase
{
    const char* name;
    FileKind kind;
    bool save;
    const char* first;      // the first filter's name
    QStringList offered;    // patterns the first filter holds
    QStringList notOffered; // patterns it must not hold
    bool allFilesLast;
};

void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.name;
}

class Platform_FileDialogFilters : public testing::TestWithParam<FilterCase>
{
};

TEST_P(Platform_FileDialogFilters, TheFirstFilterHoldsEveryFormatOffered)
{
    const FilterCase& c = GetParam();
    const std::vector<DialogFilter> filters = FileDialogFilters(c.kind, c.save, "bmp");
    ASSERT_GE(filters.size(), 3u);
    const QString first = filters.front().text;
    EXPECT_TRUE(first.startsWith(QString::fromLatin1(c.first) + " (")) << first.toStdString();
    for (const QString& pattern : c.offered)
        EXPECT_TRUE(first.contains(pattern + ' ') || first.contains(pattern + ')'))
            << first.toStdString() << " lacks " << pattern.toStdString();
    for (const QString& pattern : c.notOffered)
        EXPECT_FALSE(first.contains(pattern)) << first.toStdString();
    EXPECT_EQ(filters.back().text == "All Files (*)", c.allFilesLast);
    // Each format of the first filter has a filter of its own, PNG first.
    EXPECT_TRUE(filters[1].text.startsWith("PNG (*.png")) << filters[1].text.toStdString();
    EXPECT_EQ(filters.front().suffix, "bmp");
    EXPECT_EQ(filters[1].suffix, "png");
}

INSTANTIATE_TEST_SUITE_P(Kinds, Platform_FileDialogFilters,
                         testing::Values(FilterCase{"OpenPhoto",
                                                    FileKind::Photo,
                                                    false,
                                                    "Image Files",
                                                    {"*.png", "*.bmp", "*.jpg", "*.jpeg", "*.tif",
                                                     "*.pgm", "*.webp", "*.exr"},
                                                    {},
                                                    true},
                                         FilterCase{"OpenScribbles",
                                                    FileKind::Scribbles,
                                                    false,
                                                    "ColorMask",
                                                    {"*.png", "*.bmp", "*.jpg"},
                                                    {},
                                                    true},
                                         FilterCase{"SaveScribblesKeepsEveryPixel",
                                                    FileKind::Scribbles,
                                                    true,
                                                    "ColorMask",
                                                    {"*.png", "*.bmp", "*.tif"},
                                                    {"*.jpg", "*.jp2", "*.hdr"},
                                                    false},
                                         FilterCase{"SaveResult",
                                                    FileKind::Result,
                                                    true,
                                                    "Image Files",
                                                    {"*.png", "*.bmp", "*.jpg", "*.tif"},
                                                    {"*.pgm", "*.pbm", "*.exr"},
                                                    false},
                                         FilterCase{"SaveScribbled",
                                                    FileKind::Scribbled,
                                                    true,
                                                    "Image Files",
                                                    {"*.jpg", "*.png"},
                                                    {"*.pgm"},
                                                    false}),
                         [](const testing::TestParamInfo<FilterCase>& info)
                         { return std::string(info.param.name); });

TEST(Platform_FileDialogFiltersSuffix, AOneFormatFilterAddsThatFormatsExtension)
{
    for (const DialogFilter& filter : FileDialogFilters(FileKind::Result, true, "bmp"))
    {
        if (filter.text.startsWith("JPEG ("))
        {
            EXPECT_EQ(filter.suffix, "jpg");
        }
        if (filter.text.startsWith("TIFF ("))
        {
            EXPECT_EQ(filter.suffix, "tif");
        }
    }
}

// Once a QFileDialog is shown, hands it to `answer`, which must close it.
void AnswerFileDialog(std::function<void(QFileDialog*)> answer)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [poll, answer]
                     {
                         if (auto* dialog =
                                 qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
                         {
                             poll->stop();
                             poll->deleteLater();
                             answer(dialog);
                         }
                     });
    poll->start();
}

class Platform_FileDialogs : public testing::Test
{
protected:
    void SetUp() override
    {
        MirelSettings().clear();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("photos"));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("results"));
    }
    QString Folder(const char* name) const { return QDir(m_dir.path()).filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(Platform_FileDialogs, ASaveAddsTheChosenFiltersExtensionAndRemembersTheFolder)
{
    QString title, offered, first;
    AnswerFileDialog(
        [&](QFileDialog* dialog)
        {
            title = dialog->windowTitle();
            offered = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
            first = dialog->selectedNameFilter();
            dialog->setDirectory(Folder("results"));
            for (const QString& filter : dialog->nameFilters())
                if (filter.startsWith("JPEG ("))
                    dialog->selectNameFilter(filter);
            // selectNameFilter does not say so; the user's choice in the box does.
            emit dialog->filterSelected(dialog->selectedNameFilter());
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            name->setText("picture");
            QTest::keyClick(name, Qt::Key_Return);
        });
    std::string path;
    ASSERT_TRUE(RunFileDialog(nullptr, {FileKind::Result, "bmp", "Colorized.bmp"}, true, &path));
    EXPECT_EQ(title, "Save Colorized Image");
    EXPECT_EQ(offered, "Colorized.bmp");
    EXPECT_TRUE(first.startsWith("Image Files (")) << first.toStdString();
    EXPECT_EQ(QString::fromStdString(path), QDir(Folder("results")).filePath("picture.jpg"));

    // An open of a photo elsewhere, then each kind of dialog opens where it was last left.
    QFile photo(QDir(Folder("photos")).filePath("p.png"));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.close();
    AnswerFileDialog(
        [&](QFileDialog* dialog)
        {
            dialog->setDirectory(Folder("photos"));
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            name->setText("p.png");
            QTest::keyClick(name, Qt::Key_Return);
        });
    ASSERT_TRUE(RunFileDialog(nullptr, {FileKind::Photo, "bmp", ""}, false, &path));
    QString resultFolder, photoFolder;
    AnswerFileDialog(
        [&](QFileDialog* dialog)
        {
            resultFolder = dialog->directory().absolutePath();
            dialog->reject();
        });
    EXPECT_FALSE(RunFileDialog(nullptr, {FileKind::Result, "bmp", "Colorized.bmp"}, true, &path));
    AnswerFileDialog(
        [&](QFileDialog* dialog)
        {
            photoFolder = dialog->directory().absolutePath();
            dialog->reject();
        });
    EXPECT_FALSE(RunFileDialog(nullptr, {FileKind::Photo, "bmp", ""}, false, &path));
    EXPECT_EQ(resultFolder, QDir(Folder("results")).absolutePath());
    EXPECT_EQ(photoFolder, QDir(Folder("photos")).absolutePath());
}

TEST_F(Platform_FileDialogs, AnOpenReturnsTheChosenFileAndRemembersItsFolder)
{
    const QString photo = QDir(Folder("photos")).filePath("old photo.png");
    QFile file(photo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QString title;
    AnswerFileDialog(
        [&](QFileDialog* dialog)
        {
            title = dialog->windowTitle();
            dialog->setDirectory(Folder("photos"));
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            name->setText("old photo.png");
            QTest::keyClick(name, Qt::Key_Return);
        });
    std::string path;
    ASSERT_TRUE(RunFileDialog(nullptr, {FileKind::Photo, "bmp", ""}, false, &path));
    EXPECT_EQ(title, "Open Image");
    EXPECT_EQ(QString::fromStdString(path), photo);
    EXPECT_EQ(MirelSettings().value("FileDialogs/PhotoFolder").toString(),
              QDir(Folder("photos")).absolutePath());
}

class Platform_Settings : public testing::Test
{
protected:
    void SetUp() override
    {
        MirelSettings().clear();
        Old().clear();
    }
    void TearDown() override { Old().clear(); }
    static QSettings Old() { return QSettings("Local AppWizard-Generated Applications", "Mirel"); }
};

TEST_F(Platform_Settings, CustomColoursAndRecentFilesAreCarriedOverOnce)
{
    {
        QSettings old = Old();
        old.setValue("Custom Color/Color0", 0x0000FF);
        old.setValue("Custom Color/Color15", 0x123456);
        old.setValue("Recent File List/File1", "/masks/a.png");
        old.setValue("Other/Thing", 7);
    }
    MirelSettings().setValue("Custom Color/Color15", 0x00FF00); // already set here: kept

    EXPECT_TRUE(CarryOverOldSettings());
    QSettings settings = MirelSettings();
    EXPECT_EQ(settings.value("Custom Color/Color0").toInt(), 0x0000FF);
    EXPECT_EQ(settings.value("Custom Color/Color15").toInt(), 0x00FF00);
    EXPECT_EQ(settings.value("Recent File List/File1").toString(), "/masks/a.png");
    EXPECT_FALSE(settings.contains("Other/Thing"));
    EXPECT_EQ(Old().value("Custom Color/Color0").toInt(), 0x0000FF) << "the old file is kept";

    // Once only: a colour the user removed later does not come back.
    settings.remove("Custom Color/Color0");
    settings.sync();
    EXPECT_FALSE(CarryOverOldSettings());
    EXPECT_FALSE(MirelSettings().contains("Custom Color/Color0"));
}

TEST_F(Platform_Settings, WithoutOldSettingsNothingIsCarried)
{
    EXPECT_FALSE(CarryOverOldSettings());
    EXPECT_FALSE(MirelSettings().contains("Custom Color/Color0"));
}

// The dialog shows the custom colours the workbench keeps; on OK it gives back the chosen
// colour and the custom colours, on cancel nothing, and custom colours edited in a cancelled
// dialog do not stay with Qt.
TEST(Platform_ColourDialog, ShowsOurCustomColoursAndKeepsNoEditOfACancelledOne)
{
    for (const bool ok : {false, true})
    {
        CQtDialogs dialogs;
        Colour custom[16];
        for (int i = 0; i < 16; ++i)
            custom[i] = Colour::FromStored(0x010203u * static_cast<std::uint32_t>(i + 1));
        QColor shown;
        QTimer::singleShot(50,
                           [ok, &shown]
                           {
                               auto* dialog =
                                   qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
                               ASSERT_NE(dialog, nullptr);
                               shown = QColorDialog::customColor(15);
                               dialog->setCurrentColor(QColor(10, 20, 30));
                               // As "Add to Custom Colors" does.
                               QColorDialog::setCustomColor(0, QColor(99, 99, 99));
                               ok ? dialog->accept() : dialog->reject();
                           });
        Colour colour{255, 0, 0};
        EXPECT_EQ(dialogs.ChooseColor(&colour, custom), ok);
        EXPECT_EQ(shown, QColor(16 * 3, 16 * 2, 16 * 1)) << "custom colour 15 as kept";
        EXPECT_EQ(colour, ok ? (Colour{10, 20, 30}) : (Colour{255, 0, 0}));
        EXPECT_EQ(custom[0], ok ? (Colour{99, 99, 99}) : (Colour{3, 2, 1}));
        EXPECT_EQ(QColorDialog::customColor(0), ok ? QColor(99, 99, 99) : QColor(3, 2, 1))
            << "a cancelled edit stayed with Qt";
    }
}
} // namespace
