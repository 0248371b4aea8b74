#include "BVRIso2022JpCodec.h"

#include <cstring>

namespace {

constexpr char Esc = '\x1B';
constexpr int DesignationBytes = 3;

// Whether the two bytes after an ESC make one of the escape sequences Qt's codec
// takes (ASCII, JIS X 0201 Roman and katakana, JIS X 0208 of 1978 and 1983).
bool isDesignation(const char *afterEsc)
{
    static const char known[][2] = { { '(', 'B' }, { '(', 'J' }, { '(', 'H' },
                                     { '(', 'I' }, { '$', '@' }, { '$', 'B' } };
    for (const auto &k : known) {
        if (afterEsc[0] == k[0] && afterEsc[1] == k[1])
            return true;
    }
    return false;
}

} // namespace

// What a decoding state holds: Qt's codec's own state and the bytes that wait
// until the next piece tells whether another escape sequence follows them.
struct BVRIso2022JpCodec::Pending
{
    explicit Pending(ConversionFlags flags) : inner(flags) {}
    ConverterState inner;
    QByteArray held;
};

BVRIso2022JpCodec::BVRIso2022JpCodec(QTextCodec *target)
    : target(target)
{
}

QByteArray BVRIso2022JpCodec::name() const
{
    return target->name();
}

int BVRIso2022JpCodec::mibEnum() const
{
    return target->mibEnum();
}

void BVRIso2022JpCodec::freePending(ConverterState *state)
{
    delete static_cast<Pending *>(state->d);
    state->d = nullptr;
}

QString BVRIso2022JpCodec::convertToUnicode(const char *in, int length, ConverterState *state) const
{
    Pending *pending = nullptr;
    if (state) {
        if (!state->d) {
            // Freed by the state's destructor through the function stored in it, the
            // way Qt's own codecs keep a converter in a state.
            state->d = new Pending(state->flags);
            state->flags |= FreeFunction;
            const auto freeFunction = reinterpret_cast<quintptr>(&BVRIso2022JpCodec::freePending);
            static_assert(sizeof(freeFunction) <= sizeof(state->state_data), "no room for the free function");
            std::memcpy(state->state_data, &freeFunction, sizeof(freeFunction));
        }
        pending = static_cast<Pending *>(state->d);
    }
    // Without a state, or given an empty piece, the text ends here: nothing waits.
    const bool ends = !pending || length == 0;
    QByteArray bytes;
    if (pending)
        bytes.swap(pending->held);
    bytes.append(in, length);

    QByteArray pass;
    pass.reserve(bytes.size());
    int designation = -1; // where a whole escape sequence starts that is not passed on yet
    int i = 0;
    const int n = bytes.size();
    while (i < n) {
        if (bytes.at(i) == Esc) {
            if (n - i < DesignationBytes && !ends) {
                // Which escape sequence this is shows only with the next piece.
                pending->held = bytes.mid(designation >= 0 ? designation : i);
                designation = -1;
                break;
            }
            if (n - i >= DesignationBytes && isDesignation(bytes.constData() + i + 1)) {
                // One held before, directly before this one, is left out.
                designation = i;
                i += DesignationBytes;
                continue;
            }
        }
        if (designation >= 0) {
            pass.append(bytes.constData() + designation, DesignationBytes);
            designation = -1;
        }
        pass.append(bytes.at(i));
        ++i;
    }
    if (designation >= 0) {
        if (ends)
            pass.append(bytes.constData() + designation, DesignationBytes);
        else
            pending->held = bytes.mid(designation);
    }

    if (!pending)
        return target->toUnicode(pass.constData(), pass.size());
    const int invalidBefore = pending->inner.invalidChars;
    const QString out = target->toUnicode(pass.constData(), pass.size(), &pending->inner);
    state->invalidChars += pending->inner.invalidChars - invalidBefore;
    return out;
}

QByteArray BVRIso2022JpCodec::convertFromUnicode(const QChar *in, int length, ConverterState *state) const
{
    return target->fromUnicode(in, length, state);
}
