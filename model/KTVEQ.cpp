/*
 * Builds and keeps the ordered equaliser elements of one record and turns them into drawable
 * curves and device packets. The Init functions append the bands first and then the two
 * crossovers, so the high-pass and the low-pass are always the last two elements. SumResponses
 * adds every element's response into m_dSum, and it keeps the sum of the other elements while only
 * one element changes. FillScreenCurve and FillFloatCurve map that sum to y values, and
 * SetPlotRect lays out the x positions. GetBandPacket and SetBandFromPacket convert one element to
 * and from 8 device bytes. Serialize checks every element before it applies any.
 */
#include "model/KTVEQ.h"

#include <algorithm>
#include <cstring>

#include "model/GraphGeometry.h"
#include "model/ObjectArchive.h"

// ---- EqBandPacket -------------------------------------------------------------------------------

namespace {

// Joins the two bytes little-endian and reads the result as signed 16 bits: 0x90, 0x01 gives 400,
// and 0xFF, 0xFF gives -1.
int SignedWord(std::uint8_t lo, std::uint8_t hi)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

// Only the low 16 bits are kept, so -1 is written as FF FF and SignedWord reads it back as -1.
void PutWord(std::uint8_t *p, int v)
{
    const auto w = static_cast<std::uint16_t>(v);
    p[0] = static_cast<std::uint8_t>(w & 0xFF);
    p[1] = static_cast<std::uint8_t>(w >> 8);
}

} // namespace

// src must hold at least kSize (8) bytes.
EqBandPacket EqBandPacket::FromBytes(const std::uint8_t *src)
{
    EqBandPacket p;
    std::memcpy(p.bytes.data(), src, kSize);
    return p;
}

void EqBandPacket::CopyTo(std::uint8_t *dst) const
{
    std::memcpy(dst, bytes.data(), kSize);
}

// Because the words are signed, a frequency word above 32767 reads back as a negative number.
int EqBandPacket::FreqWord() const { return SignedWord(bytes[0], bytes[1]); }
int EqBandPacket::GainWord() const { return SignedWord(bytes[2], bytes[3]); }
int EqBandPacket::BandwidthWord() const { return SignedWord(bytes[4], bytes[5]); }

// ---- CKTVEQ -------------------------------------------------------------------------------------

CKTVEQ::CKTVEQ()
{
    // Both curves start at the origin until SetPlotRect lays them out.
    for (int i = 0; i < kFreqPoints; ++i) {
        m_ptCurve[i] = CPoint{};
        m_ptCurveF[i] = CurvePointF{};
    }
}

CKTVEQ::~CKTVEQ() = default;

// Each element is owned through a unique_ptr, so a pushed-back vector moves only the pointers, and
// earlier returned CFilter pointers stay valid.
CFilter *CKTVEQ::Append()
{
    m_Elements.push_back(std::make_unique<CFilter>());
    return m_Elements.back().get();
}

CFilter *CKTVEQ::GetAt(int i) const
{
    if (i < 0 || i >= GetSize())
        return nullptr;
    return m_Elements[static_cast<std::size_t>(i)].get();
}

// The crossovers are found by their position, so this relies on the Init functions appending them
// last.
CFilter *CKTVEQ::GetHighPass() const
{
    return GetSize() >= 2 ? GetAt(GetSize() - 2) : nullptr;
}

CFilter *CKTVEQ::GetLowPass() const
{
    return GetSize() >= 2 ? GetAt(GetSize() - 1) : nullptr;
}

// An index outside the set also gives 0, which cannot be told apart from a band whose byte is 0.
int CKTVEQ::GetBandIndexByte(int i) const
{
    const CFilter *f = GetAt(i);
    return f ? f->GetBandIndexByte() : 0;
}

void CKTVEQ::InitOutBands(int lastBand, int crossoverIndex, int dragMode, int highPassFreq,
                          int lowPassFreq)
{
    // lastBand is inclusive: 30 gives 31 bands, with indexes 0..30. The i % 31 keeps the table
    // index in range.
    for (int i = 0; i <= lastBand; ++i) {
        CFilter *f = Append();
        f->SetType(CFilter::kTypePeq);
        f->SetFreq(g_IsoFreq31[i % 31], 1);
        f->SetBandIndex(i);
    }
    // The crossovers come after the bands, which keeps GetHighPass and GetLowPass positional. The
    // low-pass always gets drag mode 12, and only the high-pass takes the caller's mode.
    CFilter *hp = Append();
    hp->SetType(CFilter::kTypeHighPass);
    hp->SetPeqLayout(0);
    hp->SetFreq(highPassFreq, 0);
    hp->SetBandIndex(crossoverIndex);
    hp->SetDragMode(dragMode);

    CFilter *lp = Append();
    lp->SetType(CFilter::kTypeLowPass);
    lp->SetPeqLayout(0);
    lp->SetFreq(lowPassFreq, 0);
    lp->SetBandIndex(crossoverIndex);
    lp->SetDragMode(12);
}

void CKTVEQ::AppendCrossovers(int crossoverIndex, int dragModeHigh, int dragModeLow, int highPassFreq,
                              int lowPassFreq, bool inputStyle, bool effectStyle)
{
    // inputStyle resets the slope before the family is set. effectStyle only decides whether the
    // drag modes are set.
    CFilter *hp = Append();
    hp->SetType(CFilter::kTypeHighPass);
    if (inputStyle)
        hp->SetSlope(0, 0);
    hp->SetFamily(CFilter::kFamilyBessel, 0);
    hp->SetPeqLayout(0);
    hp->SetFreq(highPassFreq, 1);
    hp->SetBandIndex(crossoverIndex);
    hp->SetSlopeSet(1);
    if (effectStyle)
        hp->SetDragMode(dragModeHigh);

    CFilter *lp = Append();
    lp->SetType(CFilter::kTypeLowPass);
    if (inputStyle)
        lp->SetSlope(0, 0);
    lp->SetFamily(CFilter::kFamilyBessel, 0);
    lp->SetPeqLayout(0);
    lp->SetFreq(lowPassFreq, 1);
    lp->SetBandIndex(crossoverIndex);
    lp->SetSlopeSet(1);
    if (effectStyle)
        lp->SetDragMode(dragModeLow);
}

void CKTVEQ::InitMusicBands(int lastBand, int crossoverIndex, int lowPassFreq)
{
    for (int i = 0; i <= lastBand; ++i) {
        CFilter *f = Append();
        f->SetType(CFilter::kTypePeq);
        // Bands 0..14 take the 15-entry table. From 15 on, the 31-entry table is used at i % 31,
        // so band 20 gets g_IsoFreq31[20].
        f->SetFreq(i <= 14 ? g_GeqFreq15[i] : g_IsoFreq31[i % 31], 1);
        f->SetBandIndex(i);
    }
    AppendCrossovers(crossoverIndex, 0, 0, kFreqMin, lowPassFreq, true, false);
}

void CKTVEQ::InitMicBands(int lastBand, int crossoverIndex, int lowPassFreq)
{
    for (int i = 0; i <= lastBand; ++i) {
        CFilter *f = Append();
        // The first band becomes a low shelf and the last a high shelf. With lastBand 0, only the
        // low-shelf branch runs.
        if (i == 0) {
            f->SetSlope(0, 0);
            f->SetType(CFilter::kTypeLowShelf);
        } else if (i == lastBand) {
            f->SetSlope(0, 0);
            f->SetType(CFilter::kTypeHighShelf);
        } else {
            f->SetType(CFilter::kTypePeq);
        }
        f->SetFreq(g_GeqFreq15[i % 15], 1);
        f->SetBandIndex(i);
    }
    AppendCrossovers(crossoverIndex, 0, 0, kFreqMin, lowPassFreq, true, false);
}

void CKTVEQ::InitEffectBands(int lastBand, int crossoverIndex, int lowPassFreq)
{
    for (int i = 0; i <= lastBand; ++i) {
        CFilter *f = Append();
        f->SetType(CFilter::kTypePeq);
        f->SetFreq(g_EffectEqFreq3[i % 3], 1);
        f->SetBandIndex(i);
    }
    // The effect layout keeps the slope as it is and gives both crossovers drag mode 8.
    AppendCrossovers(crossoverIndex, 8, 8, kFreqMin, lowPassFreq, false, true);
}

namespace {

using v4d = double __attribute__((vector_size(32)));
// The largest multiple of 4 not above kFreqPoints: 241 points give 240, which leaves one point for
// the scalar tail loop.
constexpr int kBlocked = kFreqPoints / 4 * 4;

// sum += r, four points at a time.
void AddInto(double *sum, const double *r)
{
    for (int i = 0; i < kBlocked; i += 4) {
        v4d a, b;
        // memcpy moves the values in and out of the 32-byte vector type without needing it to be
        // aligned. The vector addition then adds four doubles at once.
        std::memcpy(&a, sum + i, sizeof a);
        std::memcpy(&b, r + i, sizeof b);
        a += b;
        std::memcpy(sum + i, &a, sizeof a);
    }
    for (int i = kBlocked; i < kFreqPoints; ++i)
        sum[i] += r[i];
}

} // namespace

void CKTVEQ::SumResponses()
{
    const int n = GetSize();
    // Up to 64 response pointers fit on the stack, and larger sets use the heap vector instead.
    const double *resp[64];
    const double **r = resp;
    std::vector<const double *> many;
    if (n > 64) {
        many.resize(static_cast<std::size_t>(n));
        r = many.data();
    }
    int changed = 0;
    int last = -1;
    // A change in element count, as on the first call or after an Init, makes every version
    // unknown and forces a full sum.
    const bool known = static_cast<int>(m_SumVersions.size()) == n;
    if (!known)
        m_SumVersions.assign(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        const CFilter &f = *m_Elements[static_cast<std::size_t>(i)];
        r[i] = f.GetResponse();
        const unsigned v = f.GetResponseComputations();
        if (!known || v != m_SumVersions[static_cast<std::size_t>(i)]) {
            ++changed;
            last = i;
            m_SumVersions[static_cast<std::size_t>(i)] = v;
        }
    }
    // No element has a new response version, so m_dSum is still current.
    if (known && changed == 0)
        return;
    // For example, while band 5 is dragged, the first move sums the other elements once into
    // m_dOthers. Each later move only copies m_dOthers and adds band 5.
    if (known && changed == 1) {
        // One element moves alone, as in a drag: the others' sum is kept between the moves.
        if (m_nOthersExclude != last) {
            std::fill(m_dOthers, m_dOthers + kFreqPoints, 0.0);
            for (int i = 0; i < n; ++i)
                if (i != last)
                    AddInto(m_dOthers, r[i]);
            m_nOthersExclude = last;
        }
        std::copy(m_dOthers, m_dOthers + kFreqPoints, m_dSum);
        AddInto(m_dSum, r[last]);
        return;
    }
    // Two or more changes make the cached sum of the others stale, so it is dropped and everything
    // is summed again.
    m_nOthersExclude = -1;
    std::fill(m_dSum, m_dSum + kFreqPoints, 0.0);
    for (int i = 0; i < n; ++i)
        AddInto(m_dSum, r[i]);
}

void CKTVEQ::FillScreenCurve()
{
    graph::CurveY(m_dSum, m_nPlotHeight, m_ptCurve);
}

void CKTVEQ::FillFloatCurve()
{
    // GainToIndexExact + the plot's top, as floats.
    const double scale = m_nPlotHeight / 24.0;
    for (int i = 0; i < kFreqPoints; ++i)
        m_ptCurveF[i].y = static_cast<float>(scale * (12.0 - m_dSum[i]) + CFilter::kPlotTop);
}

// The sum must be formed before either fill reads m_dSum.
void CKTVEQ::UpdateCurve()
{
    SumResponses();
    FillScreenCurve();
    FillFloatCurve();
}

void CKTVEQ::UpdateScreenCurve()
{
    SumResponses();
    FillScreenCurve();
}

void CKTVEQ::UpdateFloatCurve()
{
    SumResponses();
    FillFloatCurve();
}

// Replaces only the screen curve, with this element's response alone. m_dSum and the float curve
// keep their last values, and an index outside the set does nothing.
void CKTVEQ::UpdateBandCurve(int i)
{
    const CFilter *f = GetAt(i);
    if (!f)
        return;
    graph::CurveY(f->GetResponse(), m_nPlotHeight, m_ptCurve);
}

void CKTVEQ::SetPlotRect(const CRect &plot)
{
    // The y values reset to the plot's middle and the x values follow the frequency table. Every
    // element present receives the rectangle, so this belongs after an Init.
    m_nPlotHeight = plot.Height();
    m_nPlotWidth = plot.Width();
    for (int i = 0; i < kFreqPoints; ++i) {
        m_ptCurve[i] = CPoint{FreqToSliderPos(g_FreqTable241[i], m_nPlotWidth) + CFilter::kPlotLeft,
                              m_nPlotHeight / 2};
        m_ptCurveF[i] = CurvePointF{
            static_cast<float>(FreqToSliderPosExact(g_FreqTable241[i], m_nPlotWidth) + CFilter::kPlotLeft),
            static_cast<float>(m_nPlotHeight / 2)};
    }
    for (const auto &f : m_Elements)
        f->SetPlotRect(plot);
}

// Copies element by element up to the smaller count, and elements beyond it keep their values.
// Copying a set onto itself does nothing.
void CKTVEQ::CopyFrom(const CKTVEQ &other)
{
    if (&other == this)
        return;
    const int n = std::min(GetSize(), other.GetSize());
    for (int i = 0; i < n; ++i)
        m_Elements[static_cast<std::size_t>(i)]->CopyFrom(*other.m_Elements[static_cast<std::size_t>(i)]);
}

EqBandPacket CKTVEQ::GetBandPacket(int i) const
{
    // An index outside the set returns an all-zero packet.
    EqBandPacket p;
    const CFilter *f = GetAt(i);
    if (!f)
        return p;
    const CFilter::DeviceValues v = f->GetDeviceValues();
    PutWord(&p.bytes[0], v.sendFreq);
    // A neutral band sends kGainWordNeutral instead of its gain code plus kGainWordOffset. Only
    // the low byte of the slope and the type is kept.
    PutWord(&p.bytes[2], v.neutral ? kGainWordNeutral : v.gainCode + kGainWordOffset);
    PutWord(&p.bytes[4], v.bandwidthIndex);
    p.bytes[6] = static_cast<std::uint8_t>(v.slope & 0xFF);
    p.bytes[7] = static_cast<std::uint8_t>(v.type & 0xFF);
    return p;
}

void CKTVEQ::SetBandFromPacket(const EqBandPacket &packet, int i)
{
    CFilter *f = GetAt(i);
    if (!f)
        return;
    // The words are kept as the device has them, beyond the model's ranges too, so that the
    // packet an edit of another field sends carries them back unchanged.
    f->SetGainCode(packet.GainWord() - kGainWordOffset);
    f->SetBandwidthIndex(packet.BandwidthWord());
    f->SetSlope(packet.SlopeByte(), 1);
    f->SetType(packet.TypeByte());
    // The frequency is set last and StepSendFreq(0) follows it, in the same order LoadCrossover
    // uses.
    f->SetFreq(packet.FreqWord(), 0);
    f->StepSendFreq(0);
}

int CKTVEQ::Serialize(ObjectArchive &ar)
{
    // Storing always returns 1 from here, whatever the element writers do.
    if (ar.IsStoring()) {
        ar.WriteInt(GetSize());
        for (const auto &f : m_Elements)
            f->Serialize(ar);
        return 1;
    }
    // ReadInt runs before Ok is checked, so a failed read of the count is caught as well.
    if (ar.ReadInt() != GetSize() || !ar.Ok()) {
        ar.SetFailed();
        return 0;
    }
    // All values are read into a separate list first, so a refused element returns 0 before any
    // element is changed.
    std::vector<CFilter::ArchiveValues> values(m_Elements.size());
    for (auto &v : values) {
        if (!CFilter::ReadArchive(ar, v))
            return 0;
    }
    for (std::size_t i = 0; i < values.size(); ++i)
        m_Elements[i]->ApplyArchive(values[i]);
    return 1;
}
