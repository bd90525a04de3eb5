/*
 * A dockable panel drives a colour-based point extraction held in a TExtraction model and draws
 * its state over the picture view. Build creates the controls and wires them up. ShowSettings
 * copies the model's settings back into them while the Updating flag stops their change handlers
 * from writing those values to the model again. Model calls, refreshes and overlay painting are
 * wrapped in the Run callable passed to the constructor. A transparent overlay child of the view
 * paints the colour mask, the search region and the points found. An event filter on the view
 * takes presses for the eyedropper and for dragging a region, and lets all other presses through.
 */
#include "ui/mainwindow/extractpanel.h"

#include "extract/colormatch.h"
#include "ui/view/paintboxwidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString ColorText(TColor C)
{
    // Formats the low 24 bits as six zero-padded uppercase hex digits and drops any higher bits,
    // so 0xFF8000 becomes "#FF8000".
    return QStringLiteral("#%1").arg(C & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

QColor ToQColor(TColor C)
{
    // The QColor is fully opaque and built from the three channels that ColorRed, ColorGreen and
    // ColorBlue extract.
    return QColor(ColorRed(C), ColorGreen(C), ColorBlue(C));
}

QPixmap Swatch(TColor C, int Size)
{
    // Makes a square filled with the colour and a one-pixel black frame. The frame is drawn from 0
    // to Size - 1 because a one-pixel pen on drawRect covers width + 1 pixels, and a larger
    // rectangle would lose its right and bottom edges.
    QPixmap P(Size, Size);
    P.fill(ToQColor(C));
    QPainter Frame(&P);
    Frame.setPen(Qt::black);
    Frame.drawRect(0, 0, Size - 1, Size - 1);
    return P;
}

} // namespace

// Lies over the picture area, as large as it, and lets every press through.
class TExtractPanel::TOverlay : public QWidget
{
public:
    TOverlay(TExtractPanel& APanel, QWidget* Parent)
        : QWidget(Parent)
        , Panel(APanel)
    {
        setObjectName(QStringLiteral("ExtractOverlay"));
        // Presses fall through to the view underneath. Only the panel's event filter on that view
        // decides which of them the tools take.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Nothing is cleared before painting, so the picture stays visible wherever PaintOverlay
        // draws nothing.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent* Event) override
    {
        QPainter P(this);
        // Only the exposed rectangle is passed on, so the mask can be computed for that part
        // alone.
        const QRect Exposed = Event->rect();
        Panel.Run([&] { Panel.PaintOverlay(P, Exposed); });
    }

private:
    // The overlay is a child of the view, but the panel deletes it in its own destructor, so the
    // panel outlives every use of this reference.
    TExtractPanel& Panel;
};

TExtractPanel::TExtractPanel(TExtraction& AModel, TPaintBoxWidget* AView, TRunner ARun, QWidget* Parent)
    : QDockWidget(QStringLiteral("Extract"), Parent)
    , Model(AModel)
    , View(AView)
    , Run(std::move(ARun))
{
    setObjectName(QStringLiteral("ExtractPanel"));
    setFeatures(
        QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    // Build has to run before the connections below, because they and ShowSettings use the widgets
    // it creates.
    Build();
    Overlay = new TOverlay(*this, View);
    // The overlay starts at the view's size. The Resize branch of eventFilter keeps it that size
    // afterwards.
    Overlay->setGeometry(View->rect());
    Overlay->show();
    View->installEventFilter(this);

    connect(&Model, &TExtraction::SettingsChanged, this, [this] {
        Run([&] {
            ShowSettings();
            Overlay->update();
        });
    });
    connect(&Model, &TExtraction::Started, this, [this] { Run([&] { ShowRunState(); }); });
    // Turns the fraction from 0 to 1 into whole percent for the 0 to 100 bar. For example, 0.456
    // shows as 46.
    connect(&Model, &TExtraction::Progress, this,
        [this](double Fraction) { pbProgress->setValue(int(std::lround(Fraction * 100.0))); });
    connect(
        &Model, &TExtraction::Finished, this, [this](bool Cancelled) { Run([&] { Finished(Cancelled); }); });
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool Visible) {
        // Hidden tools must not keep taking the picture's presses.
        if (!Visible) {
            // Unchecking both tools also disables the Escape shortcut through their toggled
            // handlers. Clearing Dragging drops a region that was half drawn.
            btnEyedropper->setChecked(false);
            btnRegion->setChecked(false);
            Dragging = false;
        }
        Overlay->update();
    });
    // Fills the controls once from the model's current state, before any signal arrives.
    ShowSettings();
    ShowRunState();
}

TExtractPanel::~TExtractPanel()
{
    // The filter is removed before the overlay is deleted, so that eventFilter, which resizes the
    // overlay, cannot reach a deleted widget.
    View->removeEventFilter(this);
    delete Overlay;
}

void TExtractPanel::Build()
{
    // Every control is a child of Body, which the dock then owns through setWidget.
    auto* Body = new QWidget(this);
    Body->setObjectName(QStringLiteral("ExtractPanelBody"));
    auto* Form = new QFormLayout;
    Form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    cbMode = new QComboBox(Body);
    cbMode->setObjectName(QStringLiteral("cbMode"));
    cbMode->addItems({ QStringLiteral("Curve"), QStringLiteral("Markers") });
    cbMode->setToolTip(QStringLiteral("Follow one curve, or find the markers of a scatter plot"));
    Form->addRow(QStringLiteral("&Mode:"), cbMode);

    auto* ColorRow = new QHBoxLayout;
    lblColor = new QLabel(Body);
    lblColor->setObjectName(QStringLiteral("lblColor"));
    lblColor->setMinimumWidth(90);
    btnEyedropper = new QToolButton(Body);
    btnEyedropper->setObjectName(QStringLiteral("btnEyedropper"));
    btnEyedropper->setText(QStringLiteral("&Pick from picture"));
    btnEyedropper->setCheckable(true);
    btnEyedropper->setToolTip(QStringLiteral("The next press on the picture picks the colour there"));
    ColorRow->addWidget(lblColor, 1);
    ColorRow->addWidget(btnEyedropper);
    Form->addRow(QStringLiteral("Colour:"), ColorRow);

    fldSwatches = new QWidget(Body);
    fldSwatches->setObjectName(QStringLiteral("fldSwatches"));
    auto* SwatchLayout = new QGridLayout(fldSwatches);
    SwatchLayout->setContentsMargins(0, 0, 0, 0);
    SwatchLayout->setSpacing(2);
    SwatchLayout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Form->addRow(QStringLiteral("Picture's colours:"), fldSwatches);

    auto* ToleranceRow = new QHBoxLayout;
    slTolerance = new QSlider(Qt::Horizontal, Body);
    slTolerance->setObjectName(QStringLiteral("slTolerance"));
    // The slider and the spin box share the range 1 to 100 and both send SetTolerance.
    // ShowSettings sets both of them under Updating, so neither one echoes the other back to the
    // model.
    slTolerance->setRange(1, 100);
    edTolerance = new QSpinBox(Body);
    edTolerance->setObjectName(QStringLiteral("edTolerance"));
    edTolerance->setRange(1, 100);
    edTolerance->setToolTip(
        QStringLiteral("How far a pixel's colour may be from the picked one (CIELAB units)"));
    ToleranceRow->addWidget(slTolerance, 1);
    ToleranceRow->addWidget(edTolerance);
    // A row of several controls gets its label's short-cut by hand.
    auto* ToleranceLabel = new QLabel(QStringLiteral("&Tolerance:"), Body);
    ToleranceLabel->setBuddy(edTolerance);
    Form->addRow(ToleranceLabel, ToleranceRow);
    cbShowMask = new QCheckBox(QStringLiteral("&Show the matching pixels"), Body);
    cbShowMask->setObjectName(QStringLiteral("cbShowMask"));
    cbShowMask->setChecked(true);
    Form->addRow(QString(), cbShowMask);

    auto* RegionRow = new QHBoxLayout;
    btnRegion = new QToolButton(Body);
    btnRegion->setObjectName(QStringLiteral("btnRegion"));
    btnRegion->setText(QStringLiteral("&Region"));
    btnRegion->setCheckable(true);
    btnRegion->setToolTip(QStringLiteral("Drag on the picture to draw the region to search"));
    btnDefaultRegion = new QPushButton(QStringLiteral("Calibration"), Body);
    btnDefaultRegion->setObjectName(QStringLiteral("btnDefaultRegion"));
    btnDefaultRegion->setToolTip(QStringLiteral("Search the rectangle spanned by the calibration points"));
    RegionRow->addWidget(btnRegion);
    RegionRow->addWidget(btnDefaultRegion);
    RegionRow->addStretch(1);
    Form->addRow(QStringLiteral("Region:"), RegionRow);
    lblRegion = new QLabel(Body);
    lblRegion->setObjectName(QStringLiteral("lblRegion"));
    Form->addRow(QString(), lblRegion);

    edStep = new QDoubleSpinBox(Body);
    edStep->setObjectName(QStringLiteral("edStep"));
    // The lowest step is 0.05 picture pixels, and the step is shown with two decimals.
    edStep->setRange(0.05, 10000.0);
    edStep->setDecimals(2);
    edStep->setSuffix(QStringLiteral(" px"));
    edStep->setToolTip(QStringLiteral("Picture pixels between the points along the curve"));
    Form->addRow(QStringLiteral("S&tep:"), edStep);
    edPoints = new QSpinBox(Body);
    edPoints->setObjectName(QStringLiteral("edPoints"));
    // Zero shows as the special text "by step". ShowSettings enables the step box only while this
    // value is 0.
    edPoints->setRange(0, 1000000);
    edPoints->setSpecialValueText(QStringLiteral("by step"));
    edPoints->setToolTip(
        QStringLiteral("So many points evenly spaced along the curve, instead of one every step"));
    Form->addRow(QStringLiteral("&Points:"), edPoints);

    auto* SizeRow = new QHBoxLayout;
    edMinSize = new QDoubleSpinBox(Body);
    edMinSize->setObjectName(QStringLiteral("edMinSize"));
    edMinSize->setRange(0.0, 10000.0);
    edMinSize->setDecimals(1);
    edMaxSize = new QDoubleSpinBox(Body);
    edMaxSize->setObjectName(QStringLiteral("edMaxSize"));
    edMaxSize->setRange(0.0, 10000.0);
    edMaxSize->setDecimals(1);
    SizeRow->addWidget(edMinSize);
    SizeRow->addWidget(new QLabel(QStringLiteral("to"), Body));
    SizeRow->addWidget(edMaxSize);
    SizeRow->addWidget(new QLabel(QStringLiteral("px"), Body));
    auto* SizeLabel = new QLabel(QStringLiteral("Marker si&ze:"), Body);
    SizeLabel->setBuddy(edMinSize);
    Form->addRow(SizeLabel, SizeRow);

    btnFind = new QPushButton(QStringLiteral("&Find Points"), Body);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setToolTip(QStringLiteral("Finds the points and shows them on the picture"));
    lblResult = new QLabel(Body);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setWordWrap(true);
    lblSureness = new QLabel(Body);
    lblSureness->setObjectName(QStringLiteral("lblSureness"));
    lblSureness->setWordWrap(true);
    lblSureness->setToolTip(QStringLiteral("Where along x the curve was seen, and how many points were "
                                           "placed across stretches where it was not"));
    auto* ProgressRow = new QHBoxLayout;
    pbProgress = new QProgressBar(Body);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 100);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), Body);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    ProgressRow->addWidget(pbProgress, 1);
    ProgressRow->addWidget(btnCancel);
    btnAdd = new QPushButton(QStringLiteral("&Add to series"), Body);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAdd->setToolTip(
        QStringLiteral("Adds the points found to the current series (a new one when there is none)"));

    auto* Layout = new QVBoxLayout(Body);
    Layout->addLayout(Form);
    Layout->addWidget(btnFind);
    Layout->addLayout(ProgressRow);
    Layout->addWidget(lblResult);
    Layout->addWidget(lblSureness);
    Layout->addWidget(btnAdd);
    Layout->addStretch(1);
    setWidget(Body);

    connect(cbMode, &QComboBox::currentIndexChanged, this, [this](int Index) {
        // Index 1 means Markers and any other index means Line, which matches the order of the
        // items added above.
        if (!Updating)
            Run([&] { Model.SetMode(Index == 1 ? TRecipe::TMode::Markers : TRecipe::TMode::Line); });
    });
    // Escape gives presses back to the mode, as a second click on the
    // button does. Only while a pick or a region is pending, so the key
    // keeps its meaning in the window otherwise.
    auto* EndPick = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // WindowShortcut makes Escape work anywhere in the window, which is why it stays disabled
    // until a tool is checked.
    EndPick->setContext(Qt::WindowShortcut);
    EndPick->setEnabled(false);
    connect(EndPick, &QShortcut::activated, this, [this] {
        btnEyedropper->setChecked(false);
        btnRegion->setChecked(false);
        Overlay->update();
    });
    connect(btnEyedropper, &QToolButton::toggled, this, [this, EndPick](bool On) {
        // The two tools exclude each other. Unchecking the other tool fires its own toggled
        // handler, and that handler works out the shortcut's state again.
        if (On)
            btnRegion->setChecked(false);
        EndPick->setEnabled(btnEyedropper->isChecked() || btnRegion->isChecked());
    });
    connect(btnRegion, &QToolButton::toggled, this, [this, EndPick](bool On) {
        if (On)
            btnEyedropper->setChecked(false);
        // Any toggle of the region tool drops a drag that has not finished.
        Dragging = false;
        EndPick->setEnabled(btnEyedropper->isChecked() || btnRegion->isChecked());
    });
    connect(slTolerance, &QSlider::valueChanged, this, [this](int V) {
        if (!Updating)
            Run([&] { Model.SetTolerance(V); });
    });
    connect(edTolerance, &QSpinBox::valueChanged, this, [this](int V) {
        if (!Updating)
            Run([&] { Model.SetTolerance(V); });
    });
    // Showing the mask is a setting of the view only: it repaints and tells the model nothing.
    connect(cbShowMask, &QCheckBox::toggled, this, [this] { Overlay->update(); });
    // Passing no region returns the model to its default region. ShowSettings then names that
    // default's source in brackets.
    connect(btnDefaultRegion, &QPushButton::clicked, this,
        [this] { Run([&] { Model.SetRegion(std::nullopt); }); });
    connect(edStep, &QDoubleSpinBox::valueChanged, this, [this](double V) {
        if (!Updating)
            Run([&] { Model.SetStep(V); });
    });
    connect(edPoints, &QSpinBox::valueChanged, this, [this](int V) {
        if (!Updating)
            Run([&] { Model.SetPointCount(V); });
    });
    // Both size boxes send the pair together, so the model always gets the minimum and the maximum
    // at once.
    auto Sizes = [this] {
        if (!Updating)
            Run([&] { Model.SetMarkerSizes(edMinSize->value(), edMaxSize->value()); });
    };
    connect(edMinSize, &QDoubleSpinBox::valueChanged, this, Sizes);
    connect(edMaxSize, &QDoubleSpinBox::valueChanged, this, Sizes);
    connect(btnFind, &QPushButton::clicked, this, [this] { Run([&] { Find(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { Run([&] { Model.Cancel(); }); });
    connect(btnAdd, &QPushButton::clicked, this, [this] {
        Run([&] {
            // The callback is optional. After it runs, the result is cleared and Add is disabled
            // again, so the same points cannot be added twice.
            if (OnAddToSeries)
                OnAddToSeries();
            Model.ClearResult();
            lblResult->clear();
            lblSureness->clear();
            ShowRunState();
            Overlay->update();
        });
    });
}

void TExtractPanel::Open(TRecipe::TMode Mode)
{
    // The mode is set on the model first, and the SettingsChanged signal updates the combo box.
    // After that the panel is shown and raised above other docks.
    Model.SetMode(Mode);
    FillSwatches();
    show();
    raise();
}

void TExtractPanel::ForgetResult()
{
    // Clears the result and its labels, then re-reads the swatches and the settings, because the
    // picture or the calibration may have changed.
    Model.ClearResult();
    lblResult->clear();
    lblSureness->clear();
    ShowRunState();
    FillSwatches();
    ShowSettings();
    Overlay->update();
}

void TExtractPanel::FillSwatches()
{
    // The picture's cacheKey identifies it, and 0 stands for no picture. PictureSource is a
    // callable that is checked for being empty before it is called.
    const qint64 Key = View->PictureSource && View->PictureSource() ? View->PictureSource()->cacheKey() : 0;
    // The swatches are rebuilt only when the picture has changed.
    if (Key == SwatchKey)
        return;
    SwatchKey = Key;
    auto* Layout = static_cast<QGridLayout*>(fldSwatches->layout());
    // Only the old swatch buttons are removed. The grid layout itself is reused.
    for (QToolButton* B : fldSwatches->findChildren<QToolButton*>())
        delete B;
    const std::vector<TColor> Colors = Model.DominantColors();
    for (size_t i = 0; i < Colors.size(); ++i) {
        const TColor C = Colors[i];
        auto* B = new QToolButton(fldSwatches);
        B->setObjectName(QStringLiteral("btnSwatch%1").arg(i));
        B->setIcon(QIcon(Swatch(C, 16)));
        B->setToolTip(ColorText(C));
        B->setAutoRaise(true);
        // Eight swatches go in each row, so index 10 lands in row 1, column 2.
        Layout->addWidget(B, int(i) / 8, int(i) % 8);
        // C is captured by value, so each button keeps its own colour after the loop ends.
        connect(B, &QToolButton::clicked, this, [this, C] { Run([&] { Model.SetColor(C); }); });
    }
}

void TExtractPanel::ShowSettings()
{
    // From here until Updating is cleared, setValue calls on the controls do not write back to the
    // model.
    Updating = true;
    const TExtractSettings& S = Model.Settings();
    const bool Markers = S.Mode == TRecipe::TMode::Markers;
    cbMode->setCurrentIndex(Markers ? 1 : 0);
    setWindowTitle(Markers ? QStringLiteral("Extract Markers") : QStringLiteral("Extract Curve"));
    if (S.Color) {
        // A QLabel shows either a pixmap or text, so the pixmap is cleared first. The span paints
        // a small block in the colour, and both %1 markers take the hex text.
        lblColor->setPixmap(QPixmap());
        lblColor->setText(
            QStringLiteral("<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span> %1")
                .arg(ColorText(*S.Color)));
    } else {
        lblColor->setText(QStringLiteral("none picked"));
    }
    // The slider takes integers, so a tolerance of 12.6 shows as 13.
    const int Tolerance = int(std::lround(S.Tolerance));
    slTolerance->setValue(Tolerance);
    edTolerance->setValue(Tolerance);
    edStep->setValue(S.Step);
    edPoints->setValue(S.Points);
    edMinSize->setValue(S.MinSize);
    edMaxSize->setValue(S.MaxSize);
    // Markers mode uses only the size range, and Curve mode only the step and the count. The step
    // box is also disabled while a fixed count is set.
    edStep->setEnabled(!Markers && S.Points == 0);
    edPoints->setEnabled(!Markers);
    edMinSize->setEnabled(Markers);
    edMaxSize->setEnabled(Markers);
    const TRect R = Model.Region();
    // Remembered so that PaintOverlay can notice when the model's region changes without a
    // settings signal.
    ShownRegion = R;
    // Shows something like "10, 20, 300 x 200 px". While no region is set explicitly, the model's
    // region source is added in brackets.
    lblRegion->setText(
        QStringLiteral("%1, %2, %3 x %4 px%5")
            .arg(R.Left)
            .arg(R.Top)
            .arg(R.Width())
            .arg(R.Height())
            .arg(S.Region ? QString() : QStringLiteral(" (%1)").arg(QLatin1String(Model.RegionSource()))));
    Updating = false;
}

void TExtractPanel::ShowRunState()
{
    const bool Busy = Model.Running();
    pbProgress->setVisible(Busy);
    btnCancel->setVisible(Busy);
    // A new run starts its bar at 0 rather than at the last run's value.
    if (Busy)
        pbProgress->setValue(0);
    btnFind->setEnabled(!Busy);
    // Add is enabled only when a finished result exists and no run is in progress.
    btnAdd->setEnabled(!Busy && Model.HasResult());
}

void TExtractPanel::Find()
{
    // Refreshed first, so that a picture loaded since the panel opened has its swatches before the
    // search.
    FillSwatches();
    if (!View->PictureSource || !View->PictureSource()) {
        lblResult->setText(QStringLiteral("Load a picture first."));
        return;
    }
    if (!Model.Settings().Color) {
        lblResult->setText(
            QStringLiteral("Pick a colour first: press \"Pick from picture\", then on the curve."));
        return;
    }
    lblResult->setText(QStringLiteral("Searching..."));
    lblSureness->clear();
    // ShowRunState runs straight after the start as well as on the Started signal, so the buttons
    // reflect Running at once.
    Model.Run();
    ShowRunState();
}

void TExtractPanel::Finished(bool Cancelled)
{
    const size_t Count = Model.Points().size();
    if (Cancelled)
        lblResult->setText(QStringLiteral("Cancelled; nothing was changed."));
    else if (Count == 0)
        lblResult->setText(
            QStringLiteral("No points found: try another colour, a larger tolerance or region."));
    else
        lblResult->setText(QStringLiteral("%1 points found.").arg(Count));
    // No report is shown for a cancelled run or an empty result.
    const std::string Sure = Count > 0 && !Cancelled ? ReportText(Model.ResultReport()) : std::string();
    // "Seen over 99.6% of its x range, 3 points bridged."
    lblSureness->setText(Sure.empty()
            ? QString()
            : QString::fromStdString(Sure).replace(0, 1, QStringLiteral("S")) + QLatin1Char('.'));
    ShowRunState();
    Overlay->update();
}

namespace {

// Of a few bright colours, the one furthest from Picked that is not Unlike.
QRgb ContrastColor(QRgb Picked, QRgb Unlike)
{
    // Every candidate other than Unlike is compared with Picked by CIELAB distance, and the
    // furthest one wins. Because BestDistance starts at -1, the first candidate that is not
    // excluded always replaces the default. For example, when Picked is the magenta candidate
    // itself, its distance is 0 and one of the other candidates is chosen.
    static const QRgb Candidates[]
        = { qRgb(255, 0, 255), qRgb(0, 200, 255), qRgb(255, 140, 0), qRgb(0, 200, 0) };
    QRgb Best = Candidates[0];
    double BestDistance = -1.0;
    for (QRgb Candidate : Candidates) {
        const double D = Extract::LabDistance(Candidate, Picked);
        if (Candidate != Unlike && D > BestDistance) {
            BestDistance = D;
            Best = Candidate;
        }
    }
    return Best;
}

} // namespace

QRgb TExtractPanel::TintColor() const
{
    // When no colour is picked, colour 0 is used. Unlike is 0, and qRgb always sets a full alpha,
    // so no candidate is ever excluded here.
    const TColor C = Model.Settings().Color.value_or(0);
    return ContrastColor(qRgb(ColorRed(C), ColorGreen(C), ColorBlue(C)), 0);
}

QRgb TExtractPanel::PreviewColor() const
{
    // Based on the colour of the settings the last result was found with. The tint is excluded, so
    // the points stand apart from the mask drawn under them.
    const TColor C = Model.ResultSettings().Color.value_or(0);
    return ContrastColor(qRgb(ColorRed(C), ColorGreen(C), ColorBlue(C)), TintColor());
}

void TExtractPanel::PaintOverlay(QPainter& P, const QRect& Exposed)
{
    if (!isVisible() || !View->PictureSource)
        return;
    const QImage* Picture = View->PictureSource();
    if (!Picture || Picture->isNull())
        return;
    // Another picture or calibration since the controls were filled: they
    // follow once this paint is done.
    if ((Picture->cacheKey() != SwatchKey || Model.Region() != ShownRegion) && !RefreshPending) {
        // The flag allows only one deferred refresh to be queued, however many paints happen
        // before it runs.
        RefreshPending = true;
        QTimer::singleShot(0, this, [this] {
            RefreshPending = false;
            Run([&] {
                FillSwatches();
                ShowSettings();
            });
        });
    }
    const TViewTransform& T = View->ViewTransform();
    const double Zoom = T.Zoom();
    // Pixel centres lie on whole picture coordinates, so Corner(x, y) is the screen position of
    // pixel (x, y)'s top-left edge.
    auto Corner = [&T](double x, double y) { return T.PictureToView({ x - 0.5, y - 0.5 }); };

    // The mask over the exposed part only, a sample per screen pixel when
    // zoomed out.
    const TExtractSettings& S = Model.Settings();
    if (S.Color && cbShowMask->isChecked()) {
        // Never coarser than a screen pixel.
        const int Sample = std::max(1, int(std::floor(1.0 / Zoom + 1e-9)));
        // Snaps a start down to a multiple of Sample, so the samples of different exposed parts
        // line up. For example, 17 with a Sample of 3 becomes 15. The inputs are clamped to at
        // least 0 first, so the division never truncates a negative value.
        auto Align = [Sample](int64_t V) { return int(V / Sample * Sample); };
        const int X0 = Align(std::clamp<int64_t>(T.PictureColumn(Exposed.left()), 0, Picture->width() - 1));
        const int Y0 = Align(std::clamp<int64_t>(T.PictureRow(Exposed.top()), 0, Picture->height() - 1));
        const int X1 = int(std::clamp<int64_t>(T.PictureColumn(Exposed.right()), 0, Picture->width() - 1));
        const int Y1 = int(std::clamp<int64_t>(T.PictureRow(Exposed.bottom()), 0, Picture->height() - 1));
        // Right and Bottom are one past the last pixel.
        const TRect R { X0, Y0, X1 + 1, Y1 + 1 };
        const QRgb Tint = TintColor();
        // The key holds the inputs of the mask, and the mask is computed again only when one of
        // them differs from the last paint.
        const QString Key = QStringLiteral("%1/%2/%3/%4/%5,%6,%7,%8/%9/%10")
                                .arg(Picture->cacheKey())
                                .arg(*S.Color)
                                .arg(S.Tolerance)
                                .arg(Sample)
                                .arg(R.Left)
                                .arg(R.Top)
                                .arg(R.Right)
                                .arg(R.Bottom)
                                .arg(Model.MaskBackground())
                                .arg(Tint);
        if (Key != TintKey) {
            TintImage = MaskTint(
                *Picture, R, Sample, *S.Color, S.Tolerance, Model.MaskBackground(), Model.MaskOthers(), Tint);
            TintKey = Key;
        }
        if (!TintImage.isNull()) {
            const QPointF A = Corner(R.Left, R.Top);
            // The far corner comes from the size of the tint image times Sample, so each sample
            // covers a block of Sample by Sample pixels.
            const QPointF B
                = Corner(R.Left + TintImage.width() * Sample, R.Top + TintImage.height() * Sample);
            // Without smoothing, each sample shows as a hard-edged block.
            P.setRenderHint(QPainter::SmoothPixmapTransform, false);
            P.drawImage(QRectF(A, B), TintImage);
        }
    }

    // The region searched, dashed; the one being drawn while dragging.
    P.setRenderHint(QPainter::Antialiasing, false);
    P.setBrush(Qt::NoBrush);
    QPen Dash(QColor(255, 120, 0), 1.0, Qt::DashLine);
    P.setPen(Dash);
    if (Dragging) {
        const QPointF A = T.PictureToView(DragFrom), B = T.PictureToView(DragTo);
        // Normalised because the drag may run up or to the left of where it started.
        P.drawRect(QRectF(A, B).normalized());
    } else {
        const TRect R = Model.Region();
        if (R.Width() > 0 && R.Height() > 0)
            P.drawRect(QRectF(Corner(R.Left, R.Top), Corner(R.Right, R.Bottom)).adjusted(0, 0, -1, -1));
    }

    // The points found, in the tint colour on a dark rim so they read on any
    // background: a curve as a thin line through its points (dots where
    // they lie apart on the screen), markers as rings.
    const std::vector<TPointF>& Found = Model.Points();
    if (!Found.empty()) {
        P.setRenderHint(QPainter::Antialiasing, true);
        // An 8-pixel margin keeps rings and line ends that are partly inside the exposed area,
        // since a ring's radius of 4 plus its rim reaches past its centre.
        const QRectF Near = QRectF(Exposed).adjusted(-8, -8, 8, 8);
        const QColor Bright = QColor::fromRgb(PreviewColor());
        const QPen Rim(QColor(0, 0, 0, 200), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        const QPen Line(Bright, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        // The mode of the result, not the current mode, decides the drawing, so switching the mode
        // after a search does not redraw old points in the other style.
        if (Model.ResultSettings().Mode == TRecipe::TMode::Markers) {
            for (const TPointF& Q : Found) {
                const QPointF V = T.PictureToView(Q);
                if (!Near.contains(V))
                    continue;
                // The dark rim is drawn first and the bright pen over it, for each ring.
                for (const QPen& Pen : { Rim, Line }) {
                    P.setPen(Pen);
                    P.drawEllipse(V, 4.0, 4.0);
                    P.drawPoint(V);
                }
            }
        } else {
            // Points further apart than this (picture pixels) are separate pieces.
            const double Gap = 3.0 * std::max(1.0, Model.ResultSettings().Step);
            QPainterPath Path;
            std::vector<QPointF> Dots;
            // Dots appear once the points lie at least 6 screen pixels apart. For example, a step
            // of 2 at a zoom of 3 gives 6, so the dots are drawn.
            const bool ShowDots = Model.ResultSettings().Step * Zoom >= 6.0;
            for (size_t i = 0; i < Found.size(); ++i) {
                const QPointF V = T.PictureToView(Found[i]);
                const bool Joined
                    = i > 0 && std::hypot(Found[i].x - Found[i - 1].x, Found[i].y - Found[i - 1].y) <= Gap;
                const QPointF Prev = i > 0 ? T.PictureToView(Found[i - 1]) : V;
                // Each joined pair is a separate segment. A segment is kept when either end lies
                // near the exposed area, so lines that cross into the area are not cut.
                if (Joined && (Near.contains(V) || Near.contains(Prev))) {
                    Path.moveTo(Prev);
                    Path.lineTo(V);
                }
                if (ShowDots && Near.contains(V))
                    Dots.push_back(V);
            }
            // The whole path and all the dots are drawn with the rim first, then again with the
            // bright pen.
            for (const QPen& Pen : { Rim, Line }) {
                P.setPen(Pen);
                P.drawPath(Path);
                for (const QPointF& D : Dots)
                    P.drawEllipse(D, 1.5, 1.5);
            }
        }
    }
}

bool TExtractPanel::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == View) {
        if (Event->type() == QEvent::Resize) {
            // The overlay follows the view's size on every resize.
            Overlay->setGeometry(View->rect());
        } else if (isVisible()
            && (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseMove
                || Event->type() == QEvent::MouseButtonRelease)) {
            bool Taken = false;
            // Presses are offered to the tools only while the panel is visible. Any press not
            // taken goes on to the view.
            Run([&] { Taken = PicturePress(Event); });
            if (Taken)
                return true;
        }
    }
    return QDockWidget::eventFilter(Watched, Event);
}

bool TExtractPanel::PicturePress(QEvent* Event)
{
    auto* Mouse = static_cast<QMouseEvent*>(Event);
    const TPointF At = View->ViewTransform().ViewToPicture(Mouse->position());
    // On a move, button() is Qt::NoButton, so Left is false and moves depend only on Dragging.
    const bool Left = Mouse->button() == Qt::LeftButton;
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
        if (Left && btnEyedropper->isChecked()) {
            // One pick, then presses are the mode's again.
            btnEyedropper->setChecked(false);
            Model.PickColor(At);
            return true;
        }
        if (Left && btnRegion->isChecked()) {
            Dragging = true;
            // Both ends start at the press, so a release without any movement gives an empty
            // rectangle.
            DragFrom = DragTo = At;
            Overlay->update();
            return true;
        }
        return false;
    case QEvent::MouseMove:
        if (Dragging) {
            DragTo = At;
            Overlay->update();
        }
        // The cursor's position and the lens still follow.
        return false;
    case QEvent::MouseButtonRelease:
        if (Left && Dragging) {
            Dragging = false;
            DragTo = At;
            // Unchecking the button sets Dragging to false again through its toggled handler. The
            // region is still taken from the values stored above.
            btnRegion->setChecked(false);
            const int L = RoundPixel(std::min(DragFrom.x, DragTo.x)),
                      R = RoundPixel(std::max(DragFrom.x, DragTo.x));
            const int Tp = RoundPixel(std::min(DragFrom.y, DragTo.y)),
                      B = RoundPixel(std::max(DragFrom.y, DragTo.y));
            // A press without a drag is no region: the last one stays.
            if (R > L && B > Tp)
                Model.SetRegion(TRect { L, Tp, R + 1, B + 1 });
            Overlay->update();
            return true;
        }
        return false;
    default:
        return false;
    }
}
