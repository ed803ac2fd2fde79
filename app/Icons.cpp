#include "app/Icons.h"

#include <QApplication>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <cmath>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include "view/CommandIds.h"

namespace
{
struct Picture
{
    const char* themeName; // nullptr for a picture of Mirel's own
    const char* file;      // in the resources' icons folder, without ".svg"
};

Picture PictureOf(IconName name)
{
    switch (name)
    {
    case IconName::OpenScribbles:
        return {"document-open", "document-open"};
    case IconName::SaveScribbles:
        return {"document-save", "document-save"};
    case IconName::SaveScribblesAs:
        return {"document-save-as", "document-save-as"};
    case IconName::OpenImage:
        return {nullptr, "mirel-open-image"};
    case IconName::CloseImage:
        return {nullptr, "mirel-close-image"};
    case IconName::SaveScribbled:
        return {nullptr, "mirel-save-scribbled"};
    case IconName::Undo:
        return {"edit-undo", "edit-undo"};
    case IconName::Redo:
        return {"edit-redo", "edit-redo"};
    case IconName::ClearScribbles:
        return {"edit-clear", "edit-clear"};
    case IconName::ShowMask:
        return {nullptr, "mirel-show-mask"};
    case IconName::ColorizeFull:
        return {nullptr, "mirel-colorize-full"};
    case IconName::ColorizeFast:
        return {nullptr, "mirel-colorize-fast"};
    case IconName::ColorizeRectangle:
        return {nullptr, "mirel-colorize-rectangle"};
    case IconName::SaveResult:
        return {nullptr, "mirel-save-result"};
    case IconName::About:
        return {"help-about", "help-about"};
    case IconName::Brush:
        return {nullptr, "mirel-brush"};
    case IconName::Eraser:
        return {nullptr, "mirel-eraser"};
    case IconName::Line1:
        return {nullptr, "mirel-line-1"};
    case IconName::Line2:
        return {nullptr, "mirel-line-2"};
    case IconName::Line3:
        return {nullptr, "mirel-line-3"};
    case IconName::Line7:
        return {nullptr, "mirel-line-7"};
    case IconName::Eraser1:
        return {nullptr, "mirel-eraser-1"};
    case IconName::Eraser3:
        return {nullptr, "mirel-eraser-3"};
    case IconName::Eraser5:
        return {nullptr, "mirel-eraser-5"};
    case IconName::Eraser9:
        return {nullptr, "mirel-eraser-9"};
    case IconName::Colour:
        return {nullptr, "mirel-colour"};
    case IconName::ColourPicker:
        return {nullptr, "mirel-colour-picker"};
    case IconName::ZoomIn:
        return {"zoom-in", "zoom-in"};
    case IconName::ZoomOut:
        return {"zoom-out", "zoom-out"};
    case IconName::ZoomFit:
        return {"zoom-fit-best", "zoom-fit-best"};
    case IconName::ZoomActual:
        return {"zoom-original", "zoom-original"};
    case IconName::CancelRun:
        return {"process-stop", "process-stop"};
    case IconName::Quit:
        return {"application-exit", "application-exit"};
    }
    return {nullptr, ""};
}

std::optional<IconName> IconOfCommand(unsigned id)
{
    switch (id)
    {
    case ID_FILE_OPEN:
        return IconName::OpenScribbles;
    case ID_FILE_SAVE:
        return IconName::SaveScribbles;
    case ID_FILE_SAVE_AS:
        return IconName::SaveScribblesAs;
    case ID_OPEN_IMAGE:
        return IconName::OpenImage;
    case ID_CLOSE_IMAGE:
        return IconName::CloseImage;
    case ID_SAVE_SCRIBBLED:
        return IconName::SaveScribbled;
    case ID_UNDO_OPERATION:
        return IconName::Undo;
    case ID_REDO_OPERATION:
        return IconName::Redo;
    case ID_CLEAR_SCRIBBLES:
        return IconName::ClearScribbles;
    case ID_SHOW_MASK:
        return IconName::ShowMask;
    case ID_SOLVE_FULL:
        return IconName::ColorizeFull;
    case ID_SOLVE_FAST:
        return IconName::ColorizeFast;
    case ID_SELECT_REGION:
        return IconName::ColorizeRectangle;
    case ID_SAVE_RESULT:
        return IconName::SaveResult;
    case ID_APP_ABOUT:
        return IconName::About;
    case ID_TOOL_BRUSH:
        return IconName::Brush;
    case ID_TOOL_ERASER:
        return IconName::Eraser;
    case ID_LINE_1:
        return IconName::Line1;
    case ID_LINE_2:
        return IconName::Line2;
    case ID_LINE_3:
        return IconName::Line3;
    case ID_LINE_7:
        return IconName::Line7;
    case ID_ERASER_1:
        return IconName::Eraser1;
    case ID_ERASER_3:
        return IconName::Eraser3;
    case ID_ERASER_5:
        return IconName::Eraser5;
    case ID_ERASER_9:
        return IconName::Eraser9;
    case ID_PALETTE:
        return IconName::Colour;
    case ID_TOOL_PICKER:
        return IconName::ColourPicker;
    // The zoom tools and the view's zoom steps share the magnifiers.
    case ID_ZOOM_IN:
    case ID_ZOOM_STEP_IN:
        return IconName::ZoomIn;
    case ID_ZOOM_OUT:
    case ID_ZOOM_STEP_OUT:
        return IconName::ZoomOut;
    case ID_ZOOM_FIT:
        return IconName::ZoomFit;
    case ID_ZOOM_ACTUAL:
        return IconName::ZoomActual;
    case ID_CANCEL_SOLVE:
        return IconName::CancelRun;
    case ID_APP_EXIT:
        return IconName::Quit;
    default:
        return std::nullopt;
    }
}

QString ResourceFile(const char* name)
{
    return QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name));
}

// Where the picture stands in a pixmap of the given size: as large as fits, keeping its shape,
// centred. Where the size is within one picture unit of a whole number of pixels per unit, that
// whole number is taken, so that lines one unit wide stay sharp (the main toolbar's 16 x 15
// buttons show the 16 x 16 pictures at 1:1, without their empty last row).
QRectF PictureRect(const QSizeF& viewBox, const QSize& size)
{
    const qreal fit = std::min(size.width() / viewBox.width(), size.height() / viewBox.height());
    const qreal whole = std::round(fit);
    const qreal shortSide = std::min(viewBox.width(), viewBox.height());
    const qreal scale = whole >= 1 && std::abs(whole - fit) * shortSide <= whole ? whole : fit;
    const QSizeF drawn = viewBox * scale;
    return QRectF(std::trunc((size.width() - drawn.width()) / 2),
                  std::trunc((size.height() - drawn.height()) / 2), drawn.width(), drawn.height());
}

// Draws the SVG on each request in the colours of the palette it was made with. The pixmaps
// drawn are kept: a toolbar asks for the same one at every repaint.
class CPaletteSvgEngine final : public QIconEngine
{
public:
    CPaletteSvgEngine(QByteArray svg, const QPalette& palette)
        : m_svg(std::move(svg)), m_palette(palette)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device()->devicePixelRatioF();
        QPixmap picture = pixmap((QSizeF(rect.size()) * ratio).toSize(), mode, state);
        picture.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, picture);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        if (size.isEmpty())
            return QPixmap();
        const auto key = std::make_tuple(size.width(), size.height(), static_cast<int>(mode));
        auto it = m_drawn.find(key);
        if (it == m_drawn.end())
            it = m_drawn.emplace(key, Draw(size, mode)).first;
        return it->second;
    }

    QIconEngine* clone() const override { return new CPaletteSvgEngine(m_svg, m_palette); }

    bool isNull() override { return false; }

    QString key() const override { return QStringLiteral("MirelPaletteSvg"); }

private:
    QPixmap Draw(const QSize& size, QIcon::Mode mode)
    {
        const QColor ink = mode == QIcon::Selected ? m_palette.color(QPalette::HighlightedText)
                                                   : m_palette.color(QPalette::ButtonText);
        QByteArray svg = m_svg;
        svg.replace("currentColor", ink.name().toLatin1());
        QSvgRenderer renderer(svg);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            renderer.render(&painter, PictureRect(renderer.viewBoxF().size(), size));
        }
        QPixmap drawn = QPixmap::fromImage(image);
        if (mode == QIcon::Disabled && qobject_cast<QApplication*>(QCoreApplication::instance()))
        {
            // Greyed as the style greys any icon, against this palette's colours.
            QStyleOption option;
            option.palette = m_palette;
            drawn = QApplication::style()->generatedIconPixmap(QIcon::Disabled, drawn, &option);
        }
        return drawn;
    }

    QByteArray m_svg;
    QPalette m_palette;
    std::map<std::tuple<int, int, int>, QPixmap> m_drawn;
};
} // namespace

QIcon PaletteSvgIcon(const QString& file, const QPalette& palette)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return QIcon();
    QByteArray svg = in.readAll();
    if (!QSvgRenderer(svg).isValid())
        return QIcon();
    return QIcon(new CPaletteSvgEngine(std::move(svg), palette));
}

QIcon Icon(IconName name, const QPalette& palette)
{
    const Picture picture = PictureOf(name);
    const QIcon ours = PaletteSvgIcon(ResourceFile(picture.file), palette);
    return picture.themeName ? QIcon::fromTheme(QLatin1String(picture.themeName), ours) : ours;
}

QIcon CommandIcon(unsigned id, const QPalette& palette)
{
    const std::optional<IconName> name = IconOfCommand(id);
    return name ? Icon(*name, palette) : QIcon();
}

QIcon AppIcon()
{
    return QIcon::fromTheme(QStringLiteral("mirel"),
                            PaletteSvgIcon(ResourceFile("mirel"), QGuiApplication::palette()));
}
