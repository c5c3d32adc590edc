/*
 * Loads a DXF file through the CADIO engine and converts it into the layers, blocks and entities
 * held by Dxf. parse creates an engine drawing and loads it, passing an ErrorKeeper that records
 * the first error for mLoadError. If the load succeeds it converts the drawing, and in both cases
 * it destroys the drawing. convert reads every header setting first, then every top-level entity.
 * Each entity goes into the block of its layer, and both are created on demand. INSERT entities
 * are expanded recursively through a stack of transform levels, limited by a check for blocks that
 * insert themselves, a depth limit and a total entity budget.
 */
#include "cad/Dxf.h"

#include "cad/Arc.h"
#include "cad/Block.h"
#include "cad/Circle.h"
#include "cad/Ellipse.h"
#include "cad/Layer.h"
#include "cad/Line.h"
#include "cad/PolyLine.h"
#include "cad/dxf/DrawingStore.h"
#include "cad/dxf/DxfLoadListener.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace VorIRI {

namespace {

// Keeps the first error of a load and passes every event on.
class ErrorKeeper : public CADIO::DxfLoadListener {
public:
    explicit ErrorKeeper(CADIO::DxfLoadListener* next) : mNext(next) {}
    // Events are forwarded only when a next listener exists; a null listener just means that only
    // the error is kept.
    void onVersion(const char* raw) override
    {
        if (mNext)
            mNext->onVersion(raw);
    }
    void onEntityName(const char* name) override
    {
        if (mNext)
            mNext->onEntityName(name);
    }
    void onError(const char* message, std::uint64_t offset) override
    {
        // Later errors are still forwarded but do not replace the first message.
        if (mError.empty())
            mError = std::string(message) + " (at byte " + std::to_string(offset) + ")";
        if (mNext)
            mNext->onError(message, offset);
    }
    // Stays empty when the engine reports no error.
    std::string mError;

private:
    CADIO::DxfLoadListener* mNext;
};

// Normalises a scale factor into magnitude and sign.
void splitSign(double& scale, double& sign)
{
    // Zero takes the negative branch: the sign becomes -1 and the magnitude stays 0.
    if (scale > 0) {
        sign = 1.0;
    } else {
        sign = -1.0;
        scale = -scale;
    }
}

} // namespace

Dxf::Dxf() = default;

Dxf::~Dxf()
{
    for (Layer* l : mLayers)
        delete l;
}

double Dxf::getUnitFactor() const
{
    // Codes 5 and 6 have their own factors; any other value, including an unset one, gives 0.001.
    switch (mInsUnits) {
    case 5: return 0.01;
    case 6: return 1.0;
    default: return 0.001;
    }
}

Layer* Dxf::getLayer(const std::string& name) const
{
    for (Layer* l : mLayers)
        if (l->getName() == name)
            return l;
    return nullptr;
}

Layer* Dxf::addLayer(const std::string& name)
{
    // The new layer is owned by Dxf and deleted in its destructor.
    mLayers.push_back(new Layer(name, this));
    ++Entity::mChanges;
    return mLayers.back();
}

bool Dxf::parse(const std::string& path, void*, CADIO::DxfLoadListener* listener)
{
    // Cleared first, so a successful parse leaves no earlier error behind.
    mLoadError.clear();
    HGLOBAL drawing = CADIO::drawingCreate();
    if (!drawing) {
        mLoadError = "out of memory";
        return false;
    }
    ErrorKeeper keeper(listener);
    if (!CADIO::drawingLoad(drawing, path.c_str(), &keeper)) {
        // The engine may fail without reporting an error, so a generic message fills the gap.
        mLoadError = keeper.mError.empty() ? "the file cannot be read" : keeper.mError;
        CADIO::drawingDestroy(drawing);
        return false;
    }

    convert(drawing);
    CADIO::drawingDestroy(drawing);
    return true;
}

void Dxf::convert(HGLOBAL drawing)
{
    CADIO::tag_SETTINGHEADER setting{};
    CADIO::tag_SETTINGDATA settingData{};
    // Settings are read before entities, so header values such as the units are stored by the time
    // entities are built.
    for (int id = CADIO::drawingFindSetting(drawing, &settingData, &setting, CADIO::FIND_FIRST); id;
         id = CADIO::drawingFindSetting(drawing, &settingData, &setting, CADIO::FIND_NEXT))
        exportSetting(drawing, &setting, &settingData);

    // Reset for each conversion, so every convert gets a fresh entity budget and an empty chain of
    // expanded blocks.
    mExpanding.clear();
    mExpandedEntities = 0;
    // One buffer is reused: each find call overwrites it with the next entity.
    auto data = std::make_unique<CADIO::tag_ENTITYDATA>();
    CADIO::tag_ENTITYHEADER header{};
    std::vector<TransParam> stack;
    // Top-level entities use block name "" and an empty transform stack.
    for (int id = CADIO::drawingFindEntity(drawing, data.get(), nullptr, &header, CADIO::FIND_FIRST); id;
         id = CADIO::drawingFindEntity(drawing, data.get(), nullptr, &header, CADIO::FIND_NEXT))
        exportEntity(drawing, &header, data.get(), "", stack);

}

void Dxf::exportSetting(HGLOBAL, CADIO::tag_SETTINGHEADER* header, void* data)
{
    auto* value = static_cast<CADIO::tag_SETTINGDATA*>(data);
    switch (header->kind) {
    case CADIO::SET_CADVER: setCADVER(&value->version); break;
    case CADIO::SET_EXTMAX: setEXTMAX(&value->point); break;
    case CADIO::SET_EXTMIN: setEXTMIN(&value->point); break;
    case CADIO::SET_INSUNITS: setINSUNITS(value->value); break;
    case CADIO::SET_LIMMAX: setLIMMAX(&value->point); break;
    case CADIO::SET_LIMMIN: setLIMMIN(&value->point); break;
    case CADIO::SET_LUNITS: setLUNITS(value->value); break;
    // Setting kinds not listed here are ignored.
    default: break;
    }
}

void Dxf::setCADVER(const CADIO::tag_CADVER* value)
{
    // strnlen is bounded by the field size, so text without a terminator still stops at the end of
    // the field.
    mVersion.assign(value->text, strnlen(value->text, sizeof value->text));
}
void Dxf::setEXTMAX(const CADIO::tag_POINT3* value) { mExtMax = Vector2(value->x, value->y); }
void Dxf::setEXTMIN(const CADIO::tag_POINT3* value) { mExtMin = Vector2(value->x, value->y); }
void Dxf::setINSUNITS(std::int16_t value) { mInsUnits = value; }
void Dxf::setLIMMAX(const CADIO::tag_POINT3* value) { mLimMax = Vector2(value->x, value->y); }
void Dxf::setLIMMIN(const CADIO::tag_POINT3* value) { mLimMin = Vector2(value->x, value->y); }
void Dxf::setLUNITS(std::int16_t value) { mLUnits = value; }

double Dxf::getScale(const std::vector<TransParam>& stack, int axis) const
{
    double product = 1.0;
    // Axis 1 selects scaleX, and any other value selects scaleY. An empty stack gives 1. Example:
    // levels with scaleX 2 and 3 give 6.
    for (const TransParam& t : stack)
        product *= axis == 1 ? t.scaleX : t.scaleY;
    return product;
}

void Dxf::exportEntity(HGLOBAL drawing, CADIO::tag_ENTITYHEADER* header, void* data, const std::string& blockName,
                       std::vector<TransParam>& stack)
{
    // Entities marked as deleted are skipped entirely, including INSERTs and their children.
    if (header->deleted)
        return;
    const int type = header->type;
    int colour = header->colour;
    std::string layerName = "0";
    int layerColour = 7;
    int layerFlags = 0;
    std::string lineTypeName;
    // Text skips the table lookups and always goes to layer "0" with colour 7, no flags and no
    // line type.
    if (type != CADIO::ENT_TEXT) {
        CADIO::tag_LAYER layer{};
        layer.id = header->layerId;
        if (header->layerId && CADIO::drawingFindTableEntry(drawing, CADIO::TAB_LAYER, CADIO::FIND_BYID, &layer)) {
            // Colour 0 or 256 takes the layer's colour. An entity with any other colour is dropped
            // when its layer's colour is negative.
            if (colour == 0 || colour == 256)
                colour = layer.colour;
            else if (layer.colour < 0)
                return;   // an entity of its own colour on a layer that is off
            layerName.assign(layer.name, strnlen(layer.name, sizeof layer.name));
            layerColour = layer.colour;
            layerFlags = layer.flags;
        } else if (colour >= 256) {
            colour = 0;
        }
        CADIO::tag_LTYPE lineType{};
        lineType.id = header->lineTypeId;
        if (header->lineTypeId && CADIO::drawingFindTableEntry(drawing, CADIO::TAB_LTYPE, CADIO::FIND_BYID, &lineType))
            lineTypeName.assign(lineType.name, strnlen(lineType.name, sizeof lineType.name));
    }

    Layer* layer = getLayer(layerName);
    // A layer takes its colour, flags and line type from the first entity that mentions it; later
    // entities do not change them.
    if (!layer) {
        layer = addLayer(layerName);
        layer->setColourIndex(layerColour);
        layer->setFlag(layerFlags);
        layer->setLineType(lineTypeName);
    }
    Block* block = layer->getBlock(blockName);
    if (!block)
        block = layer->addBlock(blockName);

    // The engine id in decimal becomes the entity name.
    const std::string name = std::to_string(header->id);
    const auto& d = *static_cast<const CADIO::tag_ENTITYDATA*>(data);
    Entity* entity = nullptr;
    switch (type) {
    case CADIO::ENT_LINE:
        entity = new Line(d.line.start[0], d.line.start[1], d.line.start[2], d.line.end[0], d.line.end[1],
                          d.line.end[2], name, type, block, stack);
        break;
    case CADIO::ENT_CIRCLE:
        // The radius gets the absolute product of every scaleX on the stack. Example: nested
        // scales -2 and 3 make a radius of 1 into 6.
        entity = new Circle(d.circle.centre[0], d.circle.centre[1], d.circle.centre[2],
                            std::abs(getScale(stack, 1)) * d.circle.radius, name, type, block, stack);
        break;
    case CADIO::ENT_ARC:
        entity = new Arc(d.arc.centre[0], d.arc.centre[1], d.arc.centre[2], d.arc.radius, d.arc.start, d.arc.end, name,
                         type, block, stack);
        break;
    case CADIO::ENT_ELLIPSE:
        entity = new Ellipse(d.ellipse.centre[0], d.ellipse.centre[1], d.ellipse.centre[2], d.ellipse.majorEnd[0],
                             d.ellipse.majorEnd[1], d.ellipse.majorEnd[2], d.ellipse.ratio, d.ellipse.start,
                             d.ellipse.end, name, type, block, stack);
        break;
    case CADIO::ENT_POLYLINE: {
        auto* poly = new PolyLine(name, type, block, stack);
        if (d.polyline.vertices && d.polyline.count > 0) {
            // The vertex memory is locked only while the points are copied. If the lock fails, the
            // polyline keeps no points but is still added.
            if (const auto* v = static_cast<const CADIO::tag_VERTEX*>(GlobalLock(d.polyline.vertices))) {
                for (int i = 0; i < d.polyline.count; ++i)
                    poly->addPoint(Vector3(v[i].x, v[i].y, 0.0));
                GlobalUnlock(d.polyline.vertices);
            }
        }
        // Only bit 0 of the polyline flags is passed on.
        poly->setStatus(d.polyline.flags & 1);
        entity = poly;
        break;
    }
    case CADIO::ENT_INSERT:
        // The resolved colour is passed on so that children with colour 0 inherit it. The INSERT
        // itself adds no entity.
        expandInsert(drawing, *header, data, colour, stack);
        return;
    default:
        return;
    }
    // The entity stores the header's own index, not the colour resolved above from its layer.
    entity->setColourIndex(static_cast<std::int16_t>(header->colour));
    entity->setLineType(lineTypeName);
    block->addEntity(entity);
}

void Dxf::expandInsert(HGLOBAL drawing, const CADIO::tag_ENTITYHEADER&, const void* data, int colour,
                       std::vector<TransParam>& stack)
{
    const auto& insert = static_cast<const CADIO::tag_ENTITYDATA*>(data)->insert;
    CADIO::tag_BLOCKHEADER engineBlock{};
    engineBlock.id = insert.blockId;
    // An insert whose block is not found is skipped.
    if (!CADIO::drawingFindBlock(CADIO::FIND_BYID, drawing, &engineBlock))
        return;
    // A block that inserts itself, directly or through others, is skipped.
    if (std::find(mExpanding.begin(), mExpanding.end(), engineBlock.id) != mExpanding.end()
        || static_cast<int>(stack.size()) >= kMaxInsertDepth)
        return;
    auto entityData = std::make_unique<CADIO::tag_ENTITYDATA>();
    CADIO::tag_ENTITYHEADER header{};
    // A block without entities returns here, before anything is pushed, so the stack stays
    // balanced.
    int id = CADIO::drawingFindEntity(drawing, entityData.get(), engineBlock.name, &header, CADIO::FIND_FIRST);
    if (!id)
        return;

    TransParam level;
    level.insertX = insert.point[0];
    level.insertY = insert.point[1];
    level.scaleX = insert.scale[0];
    level.scaleY = insert.scale[1];
    level.rotation = insert.rotation;
    // Scales are stored as magnitudes with separate signs. Example: scaleX -2 becomes scaleX 2 and
    // signX -1.
    splitSign(level.scaleX, level.signX);
    splitSign(level.scaleY, level.signY);
    // Pushed for the recursive exports below, and popped at the end in reverse order, so the
    // caller's stack is unchanged on return.
    stack.push_back(level);
    mExpanding.push_back(engineBlock.id);
    const std::string blockName(engineBlock.name, strnlen(engineBlock.name, sizeof engineBlock.name));
    for (; id; id = CADIO::drawingFindEntity(drawing, entityData.get(), engineBlock.name, &header, CADIO::FIND_NEXT)) {
        // The budget counts children at every depth across the whole conversion, so once it is
        // spent later inserts export nothing.
        if (mExpandedEntities >= kMaxExpandedEntities)
            break;
        ++mExpandedEntities;
        // A child with colour 0 takes the colour resolved for the insert that contains it.
        if (header.colour == 0)
            header.colour = static_cast<std::int16_t>(colour);
        // Children go into a block named after the engine block, on their own layers; nested
        // INSERTs recurse with the extended stack.
        exportEntity(drawing, &header, entityData.get(), blockName, stack);
    }
    mExpanding.pop_back();
    stack.pop_back();
}

} // namespace VorIRI
