#include "gui/Controls.h"

#include "gui/core/Backend.h"

#include "gui/SysUtils.h"

TCanvas& TImage::Canvas() {
    if (hasPicture_)
        throw Exception("This picture is not a bitmap and cannot be drawn on");
    if (!bitmap_) {
        bitmap_ = std::make_unique<TBitmap>();
        bitmap_->SetSize(Width(), Height());
        bitmapMade();
    }
    return bitmap_->Canvas();
}

Exception NoSuchPicture(const String& name) {
    return Exception("The program holds no picture named \"" + ToUtf8(name) + "\"");
}
