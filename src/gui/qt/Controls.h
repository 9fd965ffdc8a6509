// The standard controls of the window layer: trackbar, radio group, label, static text, bevel,
// push button, memo and image.
//
// Each control is a thin subclass of the Qt widget closest to it and is created in one
// declarative step, `new TX(parent, {.Left = ..., .Top = ..., ...})`, placed at those pixels of
// its parent. A control given no Font shows its parent's font. A control with a TabOrder of 0 or
// more records it under kTabOrderProperty, for the form to chain keyboard focus by.
#pragma once

#include "Classes.h"
#include "Graphics.h"

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QButtonGroup;

enum TAlignment { taLeftJustify, taCenter };
enum TBevelShape { bsFrame, bsBottomLine };
enum TBevelStyle { bsLowered, bsRaised };

// A horizontal slider over integer positions, with a tick mark at every Frequency-th position
// below its channel. Keys follow the classic trackbar: Left/Up and Page Up move towards Min,
// Right/Down and Page Down towards Max, Home and End to the ends. A left click in the channel
// beside the thumb moves it one page towards the click instead of jumping there.
class TTrackBar : public QSlider {
public:
    struct Props {
        int Left = 0;
        int Top = 0;
        int Width = 150;
        int Height = 45;
        int TabOrder = -1;
        int Min = 0;
        int Max = 10;
        int Position = 0;
        int Frequency = 1;
        int LineSize = 1;
        int PageSize = 2;
        int ThumbLength = 20; // the thumb's extent across the channel, as far as the style allows
    };

    TTrackBar(QWidget* parent, const Props& p);

    int Position() const { return value(); }
    void SetPosition(int position) { setValue(position); }
    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    int ThumbLength() const { return thumbLength_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    int thumbLength_;
};

// A titled frame of mutually exclusive radio buttons, one per item, in Columns columns. Items go
// down the first column, then the second, and so on, with as many rows as the longest column
// needs; rows and columns share the space inside the frame evenly.
//
// The group is one stop in the keyboard's tab order: only one of its buttons takes Tab focus,
// the checked one (the first while none is checked). That button carries the group's TabOrder
// under kTabOrderProperty (the group itself records it too, but takes no focus), so a form that
// chains the widgets carrying the property with QWidget::setTabOrder chains that button. When the
// selection moves, the newly checked button takes over the old one's place in the focus chain
// and its property, so Tab and Shift+Tab enter and leave the group in one step from either side.
// The arrow keys move the selection, wrapping round: Up and Left to the previous item, Down and
// Right to the next.
class TRadioGroup : public QGroupBox {
public:
    struct Props {
        int Left = 0;
        int Top = 0;
        int Width = 185;
        int Height = 105;
        QString Caption{};
        QStringList Items{};
        int Columns = 1;
        int ItemIndex = -1;
        std::optional<TFont> Font{};
        int TabOrder = -1;
    };

    TRadioGroup(QWidget* parent, const Props& p);

    // The checked item, -1 when none is. Setting an index out of range changes nothing.
    int ItemIndex() const;
    void SetItemIndex(int index);
    const QStringList& Items() const { return items_; }
    QRadioButton* Button(int index) const { return buttons_.at(std::size_t(index)); }

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void arrangeButtons();
    void passTabStopToChecked();

    QStringList items_;
    int columns_;
    int tabOrder_;
    QButtonGroup* group_;
    std::vector<QRadioButton*> buttons_;
    QRadioButton* tabStop_ = nullptr;
};

// What labels and static texts share: a caption shown in the control's own font (Latin letters
// of a Symbol-encoded font show as the Greek letters they stand for) and, with AutoSize, a size
// that follows the text from the control's Left and Top (with word wrap only the height does).
class TCustomLabel : public QLabel {
public:
    QString Caption() const { return caption_; }

protected:
    TCustomLabel(QWidget* parent, const QString& caption, const std::optional<TFont>& font,
                 bool autoSize);
    // Derived constructors call this once their place, wrapping and alignment are set.
    void showCaption();

private:
    QString caption_;
    std::optional<TFont> font_;
    bool autoSize_;
};

// A caption drawn straight onto its parent: no background of its own, never focused. Its hint
// shows as a tooltip only while its own ShowHint is on.
class TLabel : public TCustomLabel {
public:
    struct Props {
        int Left = 0;
        int Top = 0;
        int Width = 0;
        int Height = 0;
        QString Caption{};
        std::optional<TFont> Font{};
        TAlignment Alignment = taLeftJustify;
        bool AutoSize = true;
        bool WordWrap = false;
        QString Hint{};
        bool ShowHint = false;
        Qt::CursorShape Cursor = Qt::ArrowCursor;
    };

    TLabel(QWidget* parent, const Props& p);
};

// A caption in a control of its own. It keeps a place in the tab order but takes no focus unless
// TabStop asks for it.
class TStaticText : public TCustomLabel {
public:
    struct Props {
        int Left = 0;
        int Top = 0;
        int Width = 0;
        int Height = 0;
        QString Caption{};
        std::optional<TFont> Font{};
        int TabOrder = -1;
        bool TabStop = false;
        bool AutoSize = true;
    };

    TStaticText(QWidget* parent, const Props& p);
};

// An etched frame or a rule along the bottom edge. Its inside stays transparent, it takes neither
// focus nor mouse input, and it sits below every sibling, so whatever it frames always shows above
// it. Lowered draws the shadow line above or left of the light one; Raised the other way round.
class TBevel : public QWidget {
public:
    struct Props {
        int Left = 0;
        int Top = 0;
        int Width = 50;
        int Height = 50;
        TBevelShape Shape = bsFrame;
        TBevelStyle Style = bsLowered;
    };

    TBevel(QWidget* parent, const Props& p);

    TBevelShape Shape() const { return shape_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TBevelShape shape_;
    TBevelStyle style_;
};

// A push button. A click with a ModalResult other than mrNone ends the dialog that holds the
// button with that result. The Default button is the one Enter presses wherever the focus is,
// unless the focused control uses Enter itself; no other button ever takes that role.
class TButton : public QPushButton {
public:
    struct Props {
        int Left = 0;
        int Top = 0;
        int Width = 75;
        int Height = 25;
        QString Caption{};
        std::optional<TFont> Font{};
        int TabOrder = -1;
        bool Default = false;
        TModalResult ModalResult = mrNone;
    };

    TButton(QWidget* parent, const Props& p);

    QString Caption() const { return text(); }
    bool Default() const { return isDefault(); }
    TModalResult ModalResult() const { return modalResult_; }

private:
    TModalResult modalResult_;
};

// Lines of plain text to read, in a box with the usual sunken border. Lines wrap at the control's
// width. The text can be selected and copied with the mouse and the keyboard, never changed; Enter
// stays in the focused memo, and Tab moves the focus on.
class TMemo : public QPlainTextEdit {
public:
    struct Props {
        int Left = 0;
        int Top = 0;
        int Width = 185;
        int Height = 89;
        QStringList Lines{};
        std::optional<TFont> Font{};
        std::optional<TColor> Color{}; // background; the palette's base colour when not given
        int TabOrder = -1;
        TScrollStyle ScrollBars = ssNone;
    };

    TMemo(QWidget* parent, const Props& p);

    QStringList Lines() const;
};

// What a TImage shows: nothing, a bitmap of the raster layer, or a picture read from a file or
// resource. At most one of Bitmap() and Image() is set.
class TPicture {
public:
    bool Empty() const { return !bitmap_ && image_.isNull(); }
    TBitmap* Bitmap() const { return bitmap_.get(); }
    const QImage& Image() const { return image_; }
    int Width() const;
    int Height() const;

private:
    friend class TImage;
    std::unique_ptr<TBitmap> bitmap_;
    QImage image_;
};

// A picture control. Canvas() gives a raster to draw on: on first use it becomes a white bitmap
// of the control's size, and the control repaints whenever something is drawn on it. A picture
// named in the props is read when the control is made and shown as it is. Either kind is drawn
// from the top-left corner at its natural size and clipped to the control, unless Stretch fills
// the control with it. With no picture the control paints nothing.
class TImage : public QWidget {
public:
    struct Props {
        int Left = 0;
        int Top = 0;
        int Width = 105;
        int Height = 105;
        bool Stretch = false;
        // A file or resource path, e.g. ":/side.jpg"; none when empty. The control cannot be
        // made (Exception) when it names no picture Qt can read.
        QString Picture{};
    };

    TImage(QWidget* parent, const Props& p);

    // Throws Exception when the control holds a picture read from a file rather than a bitmap.
    TCanvas& Canvas();
    const TPicture& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QRect destRect() const;
    void pictureChanged();

    TPicture picture_;
    bool stretch_;
};
