/*
 * Builds a Marker menu with four submenus of checkable, exclusive actions, each carrying a value
 * in its data: a shape number, a size, a width, or a colour where -1 means the list's palette
 * colour. Triggering an action reads the current style through Current, changes one field, and
 * emits StyleChosen only when the result differs. Before the menu or any submenu opens,
 * ShowCurrent checks the actions that match the current style, or disables them all when Current
 * gives no style.
 */
#include "ui/models/seriesmarkermenu.h"

#include "core/palette.h"

#include <QActionGroup>
#include <QPainter>
#include <QPixmap>

namespace {

// Sizes and widths offered; the style takes any odd size within its limits.
constexpr int MarkerSizes[] = { 5, 7, 9, 11, 15, 21 };
// Line widths in pixels; 1 gets a singular label.
constexpr int MarkerWidths[] = { 1, 2, 3, 4 };

struct TNamedColor
{
    TColor Color;
    const char* Name;
};
// The series palette, named as a user would say them.
constexpr TNamedColor PaletteNames[SeriesColorCount] = {
    { SeriesPalette[0], "Red" },
    { SeriesPalette[1], "Blue" },
    { SeriesPalette[2], "Green" },
    { SeriesPalette[3], "Yellow" },
    { SeriesPalette[4], "Violet" },
    { SeriesPalette[5], "Pink" },
    { SeriesPalette[6], "Sky Blue" },
    { SeriesPalette[7], "Orange" },
};
// Beyond the palette: the colours that stand out on most charts' colours.
constexpr TNamedColor ExtraColors[] = {
    { RGBColor(0, 0, 0), "Black" },
    { RGBColor(255, 255, 255), "White" },
    { RGBColor(255, 0, 255), "Magenta" },
    { RGBColor(0, 255, 255), "Cyan" },
};

// A 16 by 16 icon filled with the colour; the rectangle from 0 to 15 with a 1-pixel pen frames its
// outermost pixels in black.
QIcon Swatch(TColor C)
{
    QPixmap P(16, 16);
    P.fill(QColor(ColorRed(C), ColorGreen(C), ColorBlue(C)));
    QPainter Frame(&P);
    Frame.setPen(Qt::black);
    Frame.drawRect(0, 0, 15, 15);
    return QIcon(P);
}

} // namespace

TSeriesMarkerMenu::TSeriesMarkerMenu(std::function<std::optional<TMarkStyle>()> ACurrent, QWidget* Parent)
    : QMenu(tr("&Marker"), Parent)
    , Current(std::move(ACurrent))
{
    setObjectName(QStringLiteral("pmMarker"));
    menuAction()->setObjectName(QStringLiteral("aMarkerMenu"));
    // The submenus are kept so ShowCurrent can reach their actions.
    ShapeMenu = addMenu(tr("&Shape"));
    SizeMenu = addMenu(tr("S&ize"));
    WidthMenu = addMenu(tr("Line &Width"));
    ColorMenu = addMenu(tr("&Colour"));

    std::vector<std::pair<QString, int>> Shapes;
    for (const TMarkShapeName& N : MarkShapeNames) {
        QString Text = QString::fromLatin1(N.Name);
        // Only the first letter is raised; the rest of the name stays as MarkShapeNames writes it.
        Text[0] = Text[0].toUpper();
        Shapes.emplace_back(Text, int(N.Shape));
    }
    AddChoices(ShapeMenu, "aMarkerShape", Shapes, [](TMarkStyle& S, int V) { S.Shape = TMarkShape(V); });

    std::vector<std::pair<QString, int>> Sizes;
    for (int V : MarkerSizes)
        Sizes.emplace_back(tr("%1 pixels").arg(V), V);
    AddChoices(SizeMenu, "aMarkerSize", Sizes, [](TMarkStyle& S, int V) { S.Size = V; });

    std::vector<std::pair<QString, int>> Widths;
    for (int V : MarkerWidths)
        Widths.emplace_back(V == 1 ? tr("1 pixel") : tr("%1 pixels").arg(V), V);
    AddChoices(WidthMenu, "aMarkerWidth", Widths, [](TMarkStyle& S, int V) { S.Width = V; });

    // -1: the palette colour of the series' place in the list.
    std::vector<std::pair<QString, int>> Colors { { tr("By Place in the List"), -1 } };
    for (const TNamedColor& C : PaletteNames)
        Colors.emplace_back(tr(C.Name), int(C.Color));
    for (const TNamedColor& C : ExtraColors)
        Colors.emplace_back(tr(C.Name), int(C.Color));
    AddChoices(ColorMenu, "aMarkerColor", Colors, [](TMarkStyle& S, int V) {
        // Example: choosing a palette colour sets HasColor and that colour; the -1 entry clears
        // HasColor and sets Color to 0.
        S.HasColor = V >= 0;
        S.Color = V >= 0 ? TColor(V) : 0;
    });
    const QList<QAction*> ColorActions = ColorMenu->actions();
    // Only real colours get a swatch; the -1 entry has no icon.
    for (QAction* A : ColorActions)
        if (A->data().toInt() >= 0)
            A->setIcon(Swatch(TColor(A->data().toInt())));
    // Connected to the main menu and to each submenu, so the checks are fresh whichever one opens.
    for (QMenu* M : { static_cast<QMenu*>(this), ShapeMenu, SizeMenu, WidthMenu, ColorMenu })
        connect(M, &QMenu::aboutToShow, this, &TSeriesMarkerMenu::ShowCurrent);
}

void TSeriesMarkerMenu::AddChoices(QMenu* M, const char* Name,
    const std::vector<std::pair<QString, int>>& Choices, const std::function<void(TMarkStyle&, int)>& Apply)
{
    auto* Group = new QActionGroup(M);
    Group->setExclusive(true);
    for (const auto& [Text, Value] : Choices) {
        QAction* A = M->addAction(Text);
        // Object names are the prefix and the action's position, so aMarkerSize0 is 5 pixels and
        // aMarkerSize5 is 21.
        A->setObjectName(QString::fromLatin1(Name) + QString::number(M->actions().size() - 1));
        A->setCheckable(true);
        A->setData(Value);
        Group->addAction(A);
        const int V = Value;
        connect(A, &QAction::triggered, this, [this, Apply, V] {
            // The style is read when the action fires, not when the menu was built, so only the
            // chosen field differs from what the series has now.
            const std::optional<TMarkStyle> Was = Current ? Current() : std::nullopt;
            if (!Was)
                return;
            TMarkStyle S = *Was;
            Apply(S, V);
            // Choosing the entry that is already checked emits nothing.
            if (!(S == *Was))
                emit StyleChosen(S);
        });
    }
}

void TSeriesMarkerMenu::ShowCurrent()
{
    const std::optional<TMarkStyle> Now = Current ? Current() : std::nullopt;
    const bool Enabled = Now.has_value();
    // With no style, the default only supplies values to compare against; every action ends
    // disabled and unchecked.
    const TMarkStyle Style = Now.value_or(TMarkStyle());
    const auto Check = [Enabled](QMenu* M, int Value) {
        for (QAction* A : M->actions()) {
            A->setEnabled(Enabled);
            A->setChecked(Enabled && A->data().toInt() == Value);
        }
    };
    Check(ShapeMenu, int(Style.Shape));
    Check(SizeMenu, Style.Size);
    Check(WidthMenu, Style.Width);
    // A style without its own colour checks the -1 entry.
    Check(ColorMenu, Style.HasColor ? int(Style.Color) : -1);
}
