#include "Controls.h"

#include "QtBridge.h"
#include "Scaling.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <algorithm>
#include <initializer_list>

namespace {

void recordTabOrder(QWidget* w, int tabOrder) {
    if (tabOrder >= 0)
        w->setProperty(kTabOrderProperty, tabOrder);
}

// The font's colour goes to the active and inactive palette only, so that a disabled control
// still shows the style's greyed text.
void applyFont(QWidget* w, const std::optional<TFont>& font,
               std::initializer_list<QPalette::ColorRole> roles) {
    if (!font)
        return;
    w->setFont(ToQFont(*font));
    QPalette pal = w->palette();
    const QColor colour = ToQColor(font->Color, pal);
    for (QPalette::ColorRole role : roles) {
        pal.setColor(QPalette::Active, role, colour);
        pal.setColor(QPalette::Inactive, role, colour);
    }
    w->setPalette(pal);
}

// Trackbars page on a left click in the channel and never jump to the click, whatever the
// platform style would do; their thumb takes its thickness from the control. One instance serves
// every trackbar and lives as long as the application.
class TrackBarStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_Slider_PageSetButtons)
            return Qt::LeftButton;
        if (hint == SH_Slider_AbsoluteSetButtons)
            return Qt::NoButton;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_SliderThickness) {
            // Styles ask for this metric with the slider's option but often without the widget.
            const QObject* asking = widget ? widget : option ? option->styleObject : nullptr;
            if (auto* bar = dynamic_cast<const TTrackBar*>(asking))
                return bar->ThumbLength();
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    static TrackBarStyle* instance() {
        static QPointer<TrackBarStyle> shared;
        if (!shared) {
            // The proxy owns its base style, so it gets a fresh one of the application's kind
            // rather than the application's own object.
            shared = new TrackBarStyle(QStyleFactory::create(QApplication::style()->name()));
            shared->setParent(QCoreApplication::instance());
        }
        return shared;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------

TTrackBar::TTrackBar(QWidget* parent, const Props& p)
    : QSlider(Qt::Horizontal, parent), thumbLength_(p.ThumbLength) {
    setStyle(TrackBarStyle::instance());
    setFocusPolicy(Qt::StrongFocus);
    setRange(p.Min, p.Max);
    setValue(p.Position);
    setTickPosition(TicksBelow);
    setTickInterval(p.Frequency);
    setSingleStep(p.LineSize);
    setPageStep(p.PageSize);
    setGeometry(p.Left, p.Top, p.Width, p.Height);
    recordTabOrder(this, p.TabOrder);
}

void TTrackBar::keyPressEvent(QKeyEvent* e) {
    // Qt moves a horizontal slider towards its maximum on Up and Page Up; the classic trackbar
    // moves it towards its minimum (and Down and Page Down towards its maximum).
    if ((e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        SliderAction action = SliderNoAction;
        switch (e->key()) {
        case Qt::Key_Up:
            action = SliderSingleStepSub;
            break;
        case Qt::Key_Down:
            action = SliderSingleStepAdd;
            break;
        case Qt::Key_PageUp:
            action = SliderPageStepSub;
            break;
        case Qt::Key_PageDown:
            action = SliderPageStepAdd;
            break;
        default:
            break;
        }
        if (action != SliderNoAction) {
            triggerAction(action);
            e->accept();
            return;
        }
    }
    QSlider::keyPressEvent(e);
}

QRect TTrackBar::ThumbRect() const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
}

// ---------------------------------------------------------------------------------------------

TRadioGroup::TRadioGroup(QWidget* parent, const Props& p)
    : QGroupBox(p.Caption, parent), items_(p.Items), columns_(std::max(1, p.Columns)),
      tabOrder_(p.TabOrder), group_(new QButtonGroup(this)) {
    applyFont(this, p.Font, {QPalette::WindowText, QPalette::ButtonText});
    group_->setExclusive(true);
    for (int i = 0; i < items_.size(); ++i) {
        auto* button = new QRadioButton(items_[i], this);
        group_->addButton(button, i);
        button->installEventFilter(this);
        buttons_.push_back(button);
    }
    connect(group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            passTabStopToChecked();
    });
    setGeometry(p.Left, p.Top, p.Width, p.Height);
    recordTabOrder(this, p.TabOrder);
    SetItemIndex(p.ItemIndex);
    passTabStopToChecked();
    arrangeButtons();
}

int TRadioGroup::ItemIndex() const {
    return group_->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
    const int count = int(buttons_.size());
    index = std::clamp(index, -1, count - 1);
    if (index >= 0) {
        buttons_[std::size_t(index)]->setChecked(true);
    } else if (QAbstractButton* checked = group_->checkedButton()) {
        // An exclusive group refuses to uncheck its last checked button.
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
        passTabStopToChecked();
    }
}

void TRadioGroup::passTabStopToChecked() {
    QRadioButton* stop = nullptr;
    if (QAbstractButton* checked = group_->checkedButton())
        stop = buttons_[std::size_t(group_->id(checked))];
    else if (!buttons_.empty())
        stop = buttons_.front();
    for (QRadioButton* button : buttons_)
        button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
    if (stop == tabStop_)
        return;
    if (tabStop_) {
        // The new stop takes the old one's place in the focus chain, wherever a form has put
        // it, and its tab order with it.
        QWidget::setTabOrder(tabStop_, stop);
        tabStop_->setProperty(kTabOrderProperty, QVariant());
    }
    if (tabOrder_ >= 0)
        stop->setProperty(kTabOrderProperty, tabOrder_);
    tabStop_ = stop;
}

void TRadioGroup::arrangeButtons() {
    const int count = int(buttons_.size());
    if (count == 0)
        return;
    const int rows = (count + columns_ - 1) / columns_;
    const QRect area = contentsRect();
    for (int i = 0; i < count; ++i) {
        const int column = i / rows;
        const int row = i % rows;
        const int x0 = area.left() + area.width() * column / columns_;
        const int x1 = area.left() + area.width() * (column + 1) / columns_;
        const int y0 = area.top() + area.height() * row / rows;
        const int y1 = area.top() + area.height() * (row + 1) / rows;
        buttons_[std::size_t(i)]->setGeometry(x0, y0, x1 - x0, y1 - y0);
    }
}

void TRadioGroup::resizeEvent(QResizeEvent* e) {
    QGroupBox::resizeEvent(e);
    arrangeButtons();
}

void TRadioGroup::changeEvent(QEvent* e) {
    QGroupBox::changeEvent(e);
    // The frame's title takes more or less room with another font or style.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        arrangeButtons();
}

bool TRadioGroup::eventFilter(QObject* watched, QEvent* e) {
    const auto it = std::find(buttons_.begin(), buttons_.end(), watched);
    if (it == buttons_.end())
        return QGroupBox::eventFilter(watched, e);
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            int step = 0;
            switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Left:
                step = -1;
                break;
            case Qt::Key_Down:
            case Qt::Key_Right:
                step = 1;
                break;
            default:
                break;
            }
            if (step != 0) {
                const int count = int(buttons_.size());
                const int next = (int(it - buttons_.begin()) + step + count) % count;
                QRadioButton* target = buttons_[std::size_t(next)];
                target->setChecked(true);
                target->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
    } else if (e->type() == QEvent::FocusOut) {
        // A button pressed but not released over itself keeps the focus without being checked,
        // and Qt then hands the group's tab stop to it; leaving the group gives it back.
        passTabStopToChecked();
    }
    return QGroupBox::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------------------------

TCustomLabel::TCustomLabel(QWidget* parent, const QString& caption,
                           const std::optional<TFont>& font, bool autoSize)
    : QLabel(parent), caption_(caption), font_(font), autoSize_(autoSize) {
    setTextFormat(Qt::PlainText);
    setMargin(0);
    applyFont(this, font, {QPalette::WindowText});
}

void TCustomLabel::SetCaption(const QString& caption) {
    caption_ = caption;
    showCaption();
}

void TCustomLabel::showCaption() {
    setText(font_ ? ToDisplayText(caption_, font_->Name, font_->Charset) : caption_);
    if (!autoSize_)
        return;
    if (wordWrap())
        resize(width(), heightForWidth(width()));
    else
        resize(sizeHint());
}

void TCustomLabel::changeEvent(QEvent* e) {
    QLabel::changeEvent(e);
    if (autoSize_ && e->type() == QEvent::FontChange)
        showCaption();
}

TLabel::TLabel(QWidget* parent, const Props& p)
    : TCustomLabel(parent, p.Caption, p.Font, p.AutoSize) {
    setFocusPolicy(Qt::NoFocus);
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (p.Alignment == taCenter)
        horizontal = Qt::AlignHCenter;
    else if (p.Alignment == taRightJustify)
        horizontal = Qt::AlignRight;
    setAlignment(horizontal | Qt::AlignTop);
    setWordWrap(p.WordWrap);
    setCursor(p.Cursor);
    if (p.ShowHint)
        setToolTip(p.Hint);
    setGeometry(p.Left, p.Top, p.Width, p.Height);
    showCaption();
}

TStaticText::TStaticText(QWidget* parent, const Props& p)
    : TCustomLabel(parent, p.Caption, p.Font, p.AutoSize) {
    setFocusPolicy(p.TabStop ? Qt::StrongFocus : Qt::NoFocus);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setGeometry(p.Left, p.Top, p.Width, p.Height);
    showCaption();
    recordTabOrder(this, p.TabOrder);
}

// ---------------------------------------------------------------------------------------------

TBevel::TBevel(QWidget* parent, const Props& p)
    : QWidget(parent), shape_(p.Shape), style_(p.Style) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(p.Left, p.Top, p.Width, p.Height);
    lower();
}

void TBevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    const QColor& first = style_ == bsLowered ? shadow : light;
    const QColor& second = style_ == bsLowered ? light : shadow;
    const int right = width() - 1;
    const int bottom = height() - 1;
    auto across = [&](int y, int x0, int x1, const QColor& c) {
        painter.fillRect(x0, y, x1 - x0 + 1, 1, c);
    };
    auto down = [&](int x, int y0, int y1, const QColor& c) {
        painter.fillRect(x, y0, 1, y1 - y0 + 1, c);
    };
    auto outline = [&](int x0, int y0, int x1, int y1, const QColor& c) {
        across(y0, x0, x1, c);
        across(y1, x0, x1, c);
        down(x0, y0, y1, c);
        down(x1, y0, y1, c);
    };
    switch (shape_) {
    case bsBox:
        across(0, 0, right, first);
        down(0, 0, bottom, first);
        across(bottom, 0, right, second);
        down(right, 0, bottom, second);
        break;
    case bsFrame:
        // An etched groove: the second colour one pixel down and right of the first.
        outline(1, 1, right, bottom, second);
        outline(0, 0, right - 1, bottom - 1, first);
        break;
    case bsTopLine:
        across(0, 0, right, first);
        across(1, 0, right, second);
        break;
    case bsBottomLine:
        across(bottom - 1, 0, right, first);
        across(bottom, 0, right, second);
        break;
    case bsLeftLine:
        down(0, 0, bottom, first);
        down(1, 0, bottom, second);
        break;
    case bsRightLine:
        down(right - 1, 0, bottom, first);
        down(right, 0, bottom, second);
        break;
    case bsSpacer:
        break;
    }
}

// ---------------------------------------------------------------------------------------------

TButton::TButton(QWidget* parent, const Props& p)
    : QPushButton(p.Caption, parent), modalResult_(p.ModalResult) {
    applyFont(this, p.Font, {QPalette::ButtonText});
    // Qt makes every push button in a dialog the default while it has the focus; here only the
    // button marked Default ever is.
    setAutoDefault(false);
    setDefault(p.Default);
    connect(this, &QPushButton::clicked, this, [this] {
        if (modalResult_ == mrNone)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(window()))
            dialog->done(modalResult_);
    });
    setGeometry(p.Left, p.Top, p.Width, p.Height);
    recordTabOrder(this, p.TabOrder);
}

// ---------------------------------------------------------------------------------------------

TMemo::TMemo(QWidget* parent, const Props& p)
    : QPlainTextEdit(parent), wantReturns_(p.WantReturns) {
    applyFont(this, p.Font, {QPalette::Text});
    if (p.Color) {
        QPalette pal = palette();
        pal.setColor(QPalette::Base, ToQColor(*p.Color, pal));
        setPalette(pal);
    }
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    const bool vertical = p.ScrollBars == ssVertical || p.ScrollBars == ssBoth;
    const bool horizontal = p.ScrollBars == ssHorizontal || p.ScrollBars == ssBoth;
    // The classic control shows a scroll bar it was given even when there is nothing to scroll,
    // and a horizontal one means long lines run on instead of wrapping.
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setLineWrapMode(horizontal ? NoWrap : WidgetWidth);
    setTabChangesFocus(true);
    SetLines(p.Lines);
    SetReadOnly(p.ReadOnly);
    setGeometry(p.Left, p.Top, p.Width, p.Height);
    recordTabOrder(this, p.TabOrder);
}

QStringList TMemo::Lines() const {
    if (document()->isEmpty())
        return {};
    return toPlainText().split(u'\n');
}

void TMemo::SetLines(const QStringList& lines) {
    setPlainText(lines.join(u'\n'));
}

void TMemo::SetReadOnly(bool readOnly) {
    setReadOnly(readOnly);
    // Qt's read-only mode allows selecting with the mouse only.
    if (readOnly)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void TMemo::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (!wantReturns_ && !(e->modifiers() & Qt::ControlModifier)) {
            e->ignore(); // for the dialog's default button
            return;
        }
        // Shift+Enter would otherwise make a line separator inside the paragraph, which is not
        // a line of its own.
        if (!isReadOnly())
            insertPlainText(QStringLiteral("\n"));
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

// ---------------------------------------------------------------------------------------------

int TPicture::Width() const {
    return bitmap_ ? bitmap_->Width() : image_.width();
}

int TPicture::Height() const {
    return bitmap_ ? bitmap_->Height() : image_.height();
}

TImage::TImage(QWidget* parent, const Props& p)
    : QWidget(parent), stretch_(p.Stretch), center_(p.Center), proportional_(p.Proportional) {
    setGeometry(p.Left, p.Top, p.Width, p.Height);
    if (!p.Picture.isEmpty())
        LoadPicture(p.Picture);
}

TCanvas& TImage::Canvas() {
    if (!picture_.image_.isNull())
        throw Exception("This picture is not a bitmap and cannot be drawn on");
    if (!picture_.bitmap_) {
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetSize(width(), height());
        bitmap->Canvas().OnChange = [this] {
            update();
        };
        picture_.bitmap_ = std::move(bitmap);
        pictureChanged();
    }
    return picture_.bitmap_->Canvas();
}

void TImage::LoadPicture(const QString& path) {
    QImage image(path);
    if (image.isNull())
        throw Exception("Cannot load the picture " + path.toStdString());
    picture_.bitmap_.reset();
    picture_.image_ = std::move(image);
    pictureChanged();
}

void TImage::pictureChanged() {
    // A picture that covers the whole control hides whatever lies beneath it, so Qt need not
    // paint the parent's background first: that halves the cost of every animation frame.
    const bool covers = !picture_.Empty() && !picture_.Image().hasAlphaChannel() &&
                        destRect(picture_.Width(), picture_.Height()).contains(rect());
    setAttribute(Qt::WA_OpaquePaintEvent, covers);
    update();
}

QRect TImage::destRect(int pictureWidth, int pictureHeight) const {
    int w = pictureWidth;
    int h = pictureHeight;
    const int cw = width();
    const int ch = height();
    if (stretch_ || (proportional_ && (w > cw || h > ch))) {
        if (proportional_ && w > 0 && h > 0) {
            if (qint64(cw) * h > qint64(ch) * w) {
                w = int(qint64(ch) * w / h);
                h = ch;
            } else {
                h = int(qint64(cw) * h / w);
                w = cw;
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    const int x = center_ ? (cw - w) / 2 : 0;
    const int y = center_ ? (ch - h) / 2 : 0;
    return {x, y, w, h};
}

void TImage::paintEvent(QPaintEvent*) {
    if (picture_.Empty() || picture_.Width() <= 0 || picture_.Height() <= 0)
        return;
    QPainter painter(this);
    const QRect dest = destRect(picture_.Width(), picture_.Height());
    if (const TBitmap* bitmap = picture_.Bitmap()) {
        // The raster's words are already 0xFFRRGGBB rows without padding: show them in place.
        const QImage view(reinterpret_cast<const uchar*>(bitmap->Bits()), bitmap->Width(),
                          bitmap->Height(), bitmap->Width() * 4, QImage::Format_RGB32);
        DrawPixelExact(painter, dest, view);
    } else {
        DrawPixelExact(painter, dest, picture_.Image());
    }
}
