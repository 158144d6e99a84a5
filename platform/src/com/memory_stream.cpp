// Memory streams: an IStream over a growable block of bytes. Clones share the
// bytes and have a position of their own. Sizes and positions stay within 32
// bits, as those of a global memory block do.
#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

constexpr ULONGLONG kMaxSize = std::numeric_limits<ULONG>::max();
constexpr ULONG kCopyChunk = 64 * 1024;

struct SharedBytes {
    std::mutex lock;
    std::vector<BYTE> bytes;
};

class MemoryStream final : public IStream {
public:
    MemoryStream(std::shared_ptr<SharedBytes> data, ULONGLONG position) : data_(std::move(data)), position_(position) {}
    virtual ~MemoryStream() = default;

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override;

    // ISequentialStream
    STDMETHODIMP Read(void* pv, ULONG cb, ULONG* pcbRead) override;
    STDMETHODIMP Write(const void* pv, ULONG cb, ULONG* pcbWritten) override;

    // IStream
    STDMETHODIMP Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override;
    STDMETHODIMP SetSize(ULARGE_INTEGER libNewSize) override;
    STDMETHODIMP CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) override;
    STDMETHODIMP Commit(DWORD) override { return S_OK; }
    STDMETHODIMP Revert() override { return S_OK; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP Stat(STATSTG* pstatstg, DWORD grfStatFlag) override;
    STDMETHODIMP Clone(IStream** ppstm) override;

private:
    // Up to `cb` bytes from the position on, which then moves past them.
    ULONG TakeBytes(void* out, ULONG cb);

    std::shared_ptr<SharedBytes> data_;
    ULONGLONG position_; // guarded by data_->lock, which clones share
    std::atomic<ULONG> references_{1};
};

STDMETHODIMP MemoryStream::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ISequentialStream || riid == IID_IStream) {
        *ppv = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) MemoryStream::Release() {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

ULONG MemoryStream::TakeBytes(void* out, ULONG cb) {
    std::lock_guard<std::mutex> hold(data_->lock);
    ULONGLONG size = data_->bytes.size();
    ULONG count = position_ >= size ? 0 : static_cast<ULONG>(std::min<ULONGLONG>(cb, size - position_));
    if (count > 0) std::memcpy(out, data_->bytes.data() + position_, count);
    position_ += count;
    return count;
}

// Reading at or past the end gives fewer bytes than asked for, and S_OK.
STDMETHODIMP MemoryStream::Read(void* pv, ULONG cb, ULONG* pcbRead) {
    if (!pv && cb > 0) return STG_E_INVALIDPOINTER;
    ULONG count = cb > 0 ? TakeBytes(pv, cb) : 0;
    if (pcbRead) *pcbRead = count;
    return S_OK;
}

// Writing past the end grows the stream; a gap left by a seek is zero-filled.
STDMETHODIMP MemoryStream::Write(const void* pv, ULONG cb, ULONG* pcbWritten) {
    if (pcbWritten) *pcbWritten = 0;
    if (cb == 0) return S_OK;
    if (!pv) return STG_E_INVALIDPOINTER;
    std::lock_guard<std::mutex> hold(data_->lock);
    std::vector<BYTE>& bytes = data_->bytes;
    ULONGLONG end = position_ + cb;
    if (end > kMaxSize) return STG_E_MEDIUMFULL;
    if (end > bytes.size()) {
        try {
            bytes.resize(static_cast<std::size_t>(end));
        } catch (const std::bad_alloc&) {
            return STG_E_MEDIUMFULL;
        }
    }
    std::memcpy(bytes.data() + position_, pv, cb);
    position_ = end;
    if (pcbWritten) *pcbWritten = cb;
    return S_OK;
}

// A position before the start or beyond 32 bits is refused and the position
// stays; one past the end is kept, and the size only changes on a write.
STDMETHODIMP MemoryStream::Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) {
    std::lock_guard<std::mutex> hold(data_->lock);
    LONGLONG base = 0;
    switch (dwOrigin) {
    case STREAM_SEEK_SET: base = 0; break;
    case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(position_); break;
    case STREAM_SEEK_END: base = static_cast<LONGLONG>(data_->bytes.size()); break;
    default: return STG_E_INVALIDFUNCTION;
    }
    // Both terms lie within 2^32 of zero or the move alone decides: no overflow.
    LONGLONG move = dlibMove.QuadPart;
    if (move < -static_cast<LONGLONG>(kMaxSize) - 1 || move > static_cast<LONGLONG>(kMaxSize))
        return STG_E_INVALIDFUNCTION;
    LONGLONG target = base + move;
    if (target < 0 || target > static_cast<LONGLONG>(kMaxSize)) return STG_E_INVALIDFUNCTION;
    position_ = static_cast<ULONGLONG>(target);
    if (plibNewPosition) plibNewPosition->QuadPart = position_;
    return S_OK;
}

// The position stays where it was, also beyond a smaller size; growth is
// zero-filled.
STDMETHODIMP MemoryStream::SetSize(ULARGE_INTEGER libNewSize) {
    if (libNewSize.QuadPart > kMaxSize) return STG_E_INVALIDFUNCTION;
    std::lock_guard<std::mutex> hold(data_->lock);
    try {
        data_->bytes.resize(static_cast<std::size_t>(libNewSize.QuadPart));
    } catch (const std::bad_alloc&) {
        return STG_E_MEDIUMFULL;
    }
    return S_OK;
}

// Copies in chunks through a buffer of its own, so that `pstm` may share
// these bytes (a clone), and without holding the lock while `pstm` writes.
STDMETHODIMP MemoryStream::CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                                  ULARGE_INTEGER* pcbWritten) {
    if (!pstm) return STG_E_INVALIDPOINTER;
    std::unique_ptr<BYTE[]> chunk(new (std::nothrow) BYTE[kCopyChunk]);
    if (!chunk) return E_OUTOFMEMORY;
    ULONGLONG read = 0;
    ULONGLONG written = 0;
    HRESULT hr = S_OK;
    while (read < cb.QuadPart) {
        ULONG got = TakeBytes(chunk.get(), static_cast<ULONG>(std::min<ULONGLONG>(kCopyChunk, cb.QuadPart - read)));
        if (got == 0) break;
        read += got;
        ULONG put = 0;
        hr = pstm->Write(chunk.get(), got, &put);
        written += put;
        if (FAILED(hr) || put < got) break;
    }
    if (pcbRead) pcbRead->QuadPart = read;
    if (pcbWritten) pcbWritten->QuadPart = written;
    return hr;
}

// A memory stream has no name. Its mode is left 0, as Wine answers: STATSTG's
// grfMode "is only valid in calls to Enum methods".
STDMETHODIMP MemoryStream::Stat(STATSTG* pstatstg, DWORD grfStatFlag) {
    if (!pstatstg) return STG_E_INVALIDPOINTER;
    std::lock_guard<std::mutex> hold(data_->lock);
    *pstatstg = STATSTG{};
    pstatstg->type = STGTY_STREAM;
    pstatstg->cbSize.QuadPart = data_->bytes.size();
    return S_OK;
}

STDMETHODIMP MemoryStream::Clone(IStream** ppstm) {
    if (!ppstm) return STG_E_INVALIDPOINTER;
    std::lock_guard<std::mutex> hold(data_->lock);
    *ppstm = new (std::nothrow) MemoryStream(data_, position_);
    return *ppstm ? S_OK : E_OUTOFMEMORY;
}

} // namespace

// The platform has no global memory blocks, so the stream always starts empty
// on memory of its own (hGlobal must be null), freed with the last reference
// whatever fDeleteOnRelease says: nothing else could reach that memory.
EXTERN_C HRESULT STDAPICALLTYPE CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm) {
    if (!ppstm) return E_INVALIDARG;
    *ppstm = nullptr;
    if (hGlobal) return E_INVALIDARG;
    auto data = std::make_shared<SharedBytes>();
    *ppstm = new (std::nothrow) MemoryStream(std::move(data), 0);
    return *ppstm ? S_OK : E_OUTOFMEMORY;
}
