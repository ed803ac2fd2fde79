// The commands' pictures: the desktop theme's icons where it has them, our bundled SVG pictures
// otherwise, drawn at any size and pixel ratio in the palette's colours.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTemporaryDir>

#include "app/Icons.h"
#include "view/CommandIds.h"

namespace
{
const QPalette kLight(QColor(239, 239, 239));
const QPalette kDark(QColor(53, 53, 53));

std::vector<QString> BundledPictures()
{
    std::vector<QString> files;
    QDirIterator it(QStringLiteral(":/icons"), {QStringLiteral("*.svg")}, QDir::Files);
    while (it.hasNext())
        files.push_back(it.next());
    std::sort(files.begin(), files.end());
    return files;
}

// The bounding box of the pixels that are more than faintly drawn.
QRect DrawnBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 64)
                box |= QRect(x, y, 1, 1);
    return box;
}

// How far the picture's most distinct opaque pixel stands from the button's grey.
int Contrast(const QImage& image, const QPalette& palette)
{
    const int background = qGray(palette.color(QPalette::Button).rgb());
    int best = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 200)
                best = std::max(best, std::abs(qGray(image.pixel(x, y)) - background));
    return best;
}

QImage Drawn(const QIcon& icon, QSize size, qreal ratio = 1.0, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(size, ratio, mode).toImage().convertToFormat(QImage::Format_ARGB32);
}
} // namespace

TEST(App_Icons, EveryBundledPictureDrawsAtEverySizeAndRatio)
{
    const std::vector<QString> files = BundledPictures();
    ASSERT_FALSE(files.empty()) << "no pictures in the resources";
    for (const QString& file : files)
    {
        SCOPED_TRACE(file.toStdString());
        const QIcon icon = PaletteSvgIcon(file, kLight);
        ASSERT_FALSE(icon.isNull());
        QRect atSixteen;
        for (int side : {16, 24, 32})
        {
            const QImage once = Drawn(icon, QSize(side, side));
            const QImage twice = Drawn(icon, QSize(side, side), 2.0);
            ASSERT_EQ(once.size(), QSize(side, side));
            ASSERT_EQ(twice.size(), QSize(side, side) * 2);
            const QRect box = DrawnBox(once);
            ASSERT_FALSE(box.isEmpty()) << side << " px is empty";
            // Drawn anew for the pixels, not a small picture in a large pixmap.
            if (side == 16)
                atSixteen = box;
            EXPECT_NEAR(box.width(), atSixteen.width() * side / 16.0, 2) << side << " px";
            EXPECT_NEAR(DrawnBox(twice).width(), 2 * box.width(), 2) << side << " px at 2x";
        }
    }
}

// Every picture of a command shows on a light and on a dark palette; the pictures that are only
// lines and squares take the palette's text colour exactly.
TEST(App_Icons, PicturesTakeThePalettesTextColour)
{
    for (const QString& file : BundledPictures())
    {
        if (file.endsWith(QStringLiteral("/mirel.svg")))
            continue; // the program icon keeps its own colours on any desktop
        SCOPED_TRACE(file.toStdString());
        for (const QPalette& palette : {kLight, kDark})
            EXPECT_GT(Contrast(Drawn(PaletteSvgIcon(file, palette), QSize(16, 16)), palette), 100)
                << "hard to see on the button colour "
                << palette.color(QPalette::Button).name().toStdString();
    }

    struct Case
    {
        const char* name;
        QPalette palette;
        QIcon::Mode mode;
        QColor ink;
    };
    QPalette highlighted = kLight;
    highlighted.setColor(QPalette::HighlightedText, QColor(255, 220, 0));
    for (const Case& c : {Case{"light", kLight, QIcon::Normal, Qt::black},
                          Case{"dark", kDark, QIcon::Normal, Qt::white},
                          Case{"selected", highlighted, QIcon::Selected, QColor(255, 220, 0)}})
    {
        SCOPED_TRACE(c.name);
        const QImage line =
            Drawn(Icon(IconName::Line7, c.palette), kPaletteButtonSize, 2.0, c.mode);
        const QRgb middle = line.pixel(line.width() / 2, line.height() / 2);
        EXPECT_EQ(qAlpha(middle), 255);
        EXPECT_EQ(QColor(middle).rgb(), c.ink.rgb());
    }

    // A disabled command's picture is greyed, away from the full ink.
    const QImage disabled =
        Drawn(Icon(IconName::Line7, kLight), kPaletteButtonSize, 1.0, QIcon::Disabled);
    EXPECT_GT(qGray(disabled.pixel(9, 8)), 60);
}

// The toolbar's 16 x 15 buttons show the pictures at one pixel per unit, so that thin lines fall
// on whole pixels rather than smearing over two.
TEST(App_Icons, ThinLinesStaySharpOnTheMainToolbar)
{
    for (qreal ratio : {1.0, 2.0})
    {
        const QImage line = Drawn(Icon(IconName::Line1, kLight), kMainButtonSize, ratio);
        int rows = 0;
        for (int y = 0; y < line.height(); ++y)
            rows += qAlpha(line.pixel(line.width() / 2, y)) > 0;
        EXPECT_EQ(rows, static_cast<int>(ratio)) << "at " << ratio << "x";
    }
}

// A theme of the desktop's kind, in a folder of its own: its icons win over ours, and ours stand
// in for what it lacks.
class App_IconTheme : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        const QDir theme(m_folder.filePath(QStringLiteral("mirel-test")));
        ASSERT_TRUE(theme.mkpath(QStringLiteral("16x16/actions")));
        ASSERT_TRUE(theme.mkpath(QStringLiteral("16x16/apps")));
        QFile index(theme.filePath(QStringLiteral("index.theme")));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Mirel test\nDirectories=16x16/actions,16x16/apps\n\n"
                    "[16x16/actions]\nSize=16\nContext=Actions\nType=Fixed\n\n"
                    "[16x16/apps]\nSize=16\nContext=Applications\nType=Fixed\n");
        index.close();
        QImage magenta(16, 16, QImage::Format_ARGB32);
        magenta.fill(QColor(255, 0, 255));
        ASSERT_TRUE(
            magenta.save(theme.filePath(QStringLiteral("16x16/actions/document-open.png"))));
        ASSERT_TRUE(magenta.save(theme.filePath(QStringLiteral("16x16/apps/mirel.png"))));
        m_searchPaths = QIcon::themeSearchPaths();
        m_themeName = QIcon::themeName();
        QIcon::setThemeSearchPaths({m_folder.path()});
        QIcon::setThemeName(QStringLiteral("mirel-test"));
    }

    void TearDown() override
    {
        QIcon::setThemeSearchPaths(m_searchPaths);
        QIcon::setThemeName(m_themeName);
    }

    static QRgb Middle(const QIcon& icon) { return Drawn(icon, QSize(16, 16)).pixel(8, 8); }

private:
    QTemporaryDir m_folder;
    QStringList m_searchPaths;
    QString m_themeName;
};

TEST_F(App_IconTheme, ThemeIconsComeFirstAndOursStandInForTheRest)
{
    const QRgb magenta = qRgb(255, 0, 255);
    EXPECT_EQ(Middle(Icon(IconName::OpenScribbles, kLight)), magenta);
    EXPECT_EQ(Middle(CommandIcon(ID_FILE_OPEN, kLight)), magenta);
    EXPECT_EQ(Middle(AppIcon()), magenta);

    // Not in the theme: our picture, as drawn from the resources.
    const QImage ours = Drawn(PaletteSvgIcon(":/icons/document-save.svg", kLight), QSize(16, 16));
    EXPECT_EQ(Drawn(Icon(IconName::SaveScribbles, kLight), QSize(16, 16)), ours);

    // Without any theme every picture is ours, and every one draws.
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    EXPECT_NE(Middle(Icon(IconName::OpenScribbles, kLight)), magenta);
    EXPECT_NE(Middle(AppIcon()), magenta);
    for (int name = 0; name <= static_cast<int>(IconName::Quit); ++name) // Quit: the last name
        EXPECT_FALSE(
            DrawnBox(Drawn(Icon(static_cast<IconName>(name), kLight), QSize(16, 16))).isEmpty())
            << "picture " << name;
    EXPECT_TRUE(CommandIcon(ID_QUICK_START, kLight).isNull()) << "a command without a picture";
}
