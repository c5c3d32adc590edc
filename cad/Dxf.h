#pragma once
// The drawing as the program sees it: layers of blocks of entities in metres,
// plus the header values that fitting and placing need. parse() reads a DXF
// file into a temporary engine drawing and converts it.

#include "cad/TransParam.h"
#include "cad/Vector2.h"
#include "platform/win/GlobalMemory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CADIO {
struct tag_ENTITYHEADER;
struct tag_SETTINGHEADER;
struct tag_CADVER;
struct tag_POINT3;
struct tag_INSUNITS;
struct tag_LUNITS;
class DxfLoadListener;
} // namespace CADIO

namespace VorIRI {

class Layer;

class Dxf {
public:
    // Nested INSERT levels followed at most, and block entities made by
    // INSERT expansion at most, so no drawing expands without end.
    static constexpr int kMaxInsertDepth = 16;
    static constexpr std::size_t kMaxExpandedEntities = 1000000;

    Dxf();
    ~Dxf();
    Dxf(const Dxf&) = delete;
    Dxf& operator=(const Dxf&) = delete;

    // Loads and converts the file; the window is not used. listener, when
    // given, hears the load's events.
    bool parse(const std::string& path, void* window = nullptr, CADIO::DxfLoadListener* listener = nullptr);
    // Converts an engine drawing that is already loaded (parse's second
    // step); the engine drawing stays the caller's.
    void convert(HGLOBAL drawing);
    // Why the last parse failed ("" after success).
    const std::string& getLoadError() const { return mLoadError; }

    const std::vector<Layer*>& getLayers() const { return mLayers; }
    const Vector2& getEXTMAX() const { return mExtMax; }
    const Vector2& getEXTMIN() const { return mExtMin; }
    const Vector2& getLIMMAX() const { return mLimMax; }
    const Vector2& getLIMMIN() const { return mLimMin; }
    const std::string& getVersion() const { return mVersion; }
    int getInsUnits() const { return mInsUnits; }
    int getLUNITS() const { return mLUnits; }
    Vector2 getUcsOrg() const { return Vector2::ZERO; }
    Vector2 getUcsDir() const { return Vector2::UNIT_X; }
    // Metres per drawing unit, from $INSUNITS (5 cm, 6 m, otherwise mm).
    double getUnitFactor() const;
    // Layer with that name, or null.
    Layer* getLayer(const std::string& name) const;
    Layer* addLayer(const std::string& name);

protected:
    void exportSetting(HGLOBAL drawing, CADIO::tag_SETTINGHEADER* header, void* data);
    void setCADVER(const CADIO::tag_CADVER* value);
    void setEXTMAX(const CADIO::tag_POINT3* value);
    void setEXTMIN(const CADIO::tag_POINT3* value);
    void setINSUNITS(std::int16_t value);
    void setLIMMAX(const CADIO::tag_POINT3* value);
    void setLIMMIN(const CADIO::tag_POINT3* value);
    void setLUNITS(std::int16_t value);
    void exportEntity(HGLOBAL drawing, CADIO::tag_ENTITYHEADER* header, void* data, const std::string& blockName,
                      std::vector<TransParam>& stack);
    double getScale(const std::vector<TransParam>& stack, int axis) const;

private:
    void expandInsert(HGLOBAL drawing, const CADIO::tag_ENTITYHEADER& header, const void* data, int colour,
                      std::vector<TransParam>& stack);

    std::vector<Layer*> mLayers;
    std::string mVersion;
    Vector2 mExtMax;
    Vector2 mExtMin;
    std::int16_t mInsUnits = 0;
    Vector2 mLimMax;
    Vector2 mLimMin;
    std::int16_t mLUnits = 0;
    std::string mLoadError;
    std::vector<int> mExpanding;        // engine blocks being expanded
    std::size_t mExpandedEntities = 0;
};

} // namespace VorIRI
