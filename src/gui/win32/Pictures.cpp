// The program's compiled-in pictures: resources of the executable (RCDATA named after the picture,
// "side.jpg" as SIDE_JPG), decoded with the Windows Imaging Component.
#include "gui/win32/Win32Backend.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <wincodec.h>

namespace {

template <class T> struct Com {
    T* p = nullptr;
    ~Com() {
        if (p)
            p->Release();
    }
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

} // namespace

Picture LoadPicture(const std::u16string& name) {
    std::wstring resource = Wide(name);
    for (wchar_t& c : resource)
        c = c == L'.' ? L'_' : wchar_t(towupper(c));
    const HMODULE self = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(self, resource.c_str(), MAKEINTRESOURCEW(10)); // RT_RCDATA
    HGLOBAL loaded = found ? LoadResource(self, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes)
        return {};
    const DWORD size = SizeofResource(self, found);

    Picture out;
    Com<IWICImagingFactory> factory;
    Com<IWICStream> stream;
    Com<IWICBitmapDecoder> decoder;
    Com<IWICBitmapFrameDecode> frame;
    Com<IWICBitmapSource> converted;
    UINT w = 0, h = 0;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) ||
        FAILED(factory->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(bytes)), size)) ||
        FAILED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand,
                                                &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)) ||
        FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGR, frame.p, &converted)) ||
        FAILED(converted->GetSize(&w, &h)))
        return {};
    out.width = int(w);
    out.height = int(h);
    out.pixels.resize(std::size_t(w) * h);
    if (FAILED(converted->CopyPixels(nullptr, w * 4, UINT(out.pixels.size() * 4),
                                     reinterpret_cast<BYTE*>(out.pixels.data()))))
        return {};
    for (std::uint32_t& p : out.pixels)
        p |= 0xFF000000u;
    return out;
}
