/*
 * Decodes a serialized object stream into a LevelData in three passes that Reader::Run calls in
 * order. Parse walks the records once and stores objects, values, class metadata and arrays in
 * flat vectors that point at each other by index. Index then checks ids, references and libraries,
 * which has to wait for the end of the stream because a reference may name an object that comes
 * later. Build starts at the root id and turns the stored graph into a level. Names are views into
 * the input, so the bytes must outlive the Reader.
 */
#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "rules/EscapeText.h"
#include "rules/Nrbf.h"
#include "rules/NrbfRecords.h"

namespace lamplight {
namespace {

using namespace nrbf;

// Which of the level's classes a metadata record describes. Objects of role Other are still read
// and checked in full, since skipping them would lose the place in the stream.
enum class Role : uint8_t { Other, Level, Cell, CellKind };

// One member of a class. The type stays kBtUntyped for record forms that carry names only, and the
// values of such members are then read as records.
struct Member {
    std::string_view name;
    uint8_t type = kBtUntyped;
    uint8_t primitive = 0;
};

// The layout of one class, shared by each ClassWithId object that refers to it. Its members are
// the memberCount entries of members_ from firstMember on.
struct Meta {
    std::string_view name;
    uint32_t firstMember = 0, memberCount = 0;
    Role role = Role::Other;
    bool int32Only = false;  // every member a primitive Int32: the values are read in one go
    // Member positions the level classes need: LevelData levelNum, levelLayout, width,
    // height; Cell myType; Cell+CellType value__. -1 when the member is missing.
    int slot[4] = {-1, -1, -1, -1};
};

// A member value or array entry.
struct Value {
    // Error is a return signal of the reading functions and is never stored in values_. The
    // defaults of Value, Null with payload 1, make a fresh Value a single null.
    enum Kind : uint8_t { Null, Prim, Ref, Inline, Error };
    Kind kind = Null;
    uint8_t primitive = 0;
    uint32_t payload = 1;  // Null: length of the run; Prim: Int32 bits; Ref: object id; Inline: object index
    int32_t AsInt() const { return int32_t(payload); }
};

// An object's values are the valueCount entries of values_ from firstValue on. For an array this
// counts stored entries, not elements, because a run of nulls is one entry. Strings and primitive
// arrays keep no values.
struct Object {
    enum Kind : uint8_t { Class, Array, String };
    Object() = default;
    Object(int32_t id_, uint32_t info_, uint32_t first, uint32_t count, Kind kind_)
        : id(id_), info(info_), firstValue(first), valueCount(count), kind(kind_) {}
    int32_t id = 0;
    uint32_t info = 0;  // Class: metas_ index; Array: arrays_ index
    uint32_t firstValue = 0, valueCount = 0;
    int32_t cellKind = -1;  // the Cell's kind, once a grid element refers to it
    Kind kind = Class;
};

// The shape of an array as far as Grid needs it. Only the first two lengths are kept; those of
// higher dimensions only enter the element count.
struct ArrayInfo {
    uint8_t arrayType = 0, elementType = 0;
    bool zeroBased = true;
    int32_t rank = 0, len0 = 0, len1 = 0;
    std::string_view elementClass;
};

// Serves one Run over one stream: the vectors and the error text are filled as it goes and are not
// reset.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes)
        : begin_(bytes.data()), p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    // A fresh result is already Malformed, so the failing path only has to supply the message.
    NrbfReadResult Run() {
        NrbfReadResult result;
        if (!Parse() || !Index()) {
            result.message = std::move(error_);
            return result;
        }
        Build(result);
        return result;
    }

private:
    // --- primitive reads, each checked against the bytes that remain
    size_t Left() const { return size_t(end_ - p_); }

    // Keeps the first error, so callers further out may report again on the way up without hiding
    // the cause.
    bool Fail(const char* what) {
        if (error_.empty()) error_ = std::string(what) + " at byte " + std::to_string(p_ - begin_);
        return false;
    }
    // For checks made after parsing, where the read position no longer says anything about the
    // place of the error.
    bool FailBuild(std::string what) {
        if (error_.empty()) error_ = std::move(what);
        return false;
    }
    bool U8(uint8_t& v) {
        if (p_ == end_) return Fail("unexpected end of data");
        v = *p_++;
        return true;
    }
    // Puts the bytes together low byte first, so the result does not depend on the host's byte
    // order. FF FF FF FF gives -1.
    bool I32(int32_t& v) {
        if (Left() < 4) return Fail("unexpected end of data");
        uint32_t u = uint32_t(p_[0]) | uint32_t(p_[1]) << 8 | uint32_t(p_[2]) << 16 | uint32_t(p_[3]) << 24;
        std::memcpy(&v, &u, 4);
        p_ += 4;
        return true;
    }
    // Compares n with the bytes left instead of advancing first, so a huge n cannot carry p_ past
    // the end.
    bool Skip(size_t n) {
        if (Left() < n) return Fail("unexpected end of data");
        p_ += n;
        return true;
    }
    // A length-prefixed string: 7-bit length in at most five bytes, then the bytes.
    bool Str(std::string_view& s) {
        // The groups come lowest first: AC 02 gives 0x2C + (2 << 7) = 300.
        uint32_t len = 0;
        for (int i = 0;; ++i) {
            uint8_t b = 0;
            if (!U8(b)) return false;
            // The fifth byte lands at bit 28, so it may add three bits and no continuation flag.
            // This keeps the length within 31 bits and ends the loop.
            if (i == 4 && b > 0x07) return Fail("string length prefix too long");
            len |= uint32_t(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) break;
        }
        if (len > uint32_t(std::numeric_limits<int32_t>::max())) return Fail("string length out of range");
        if (Left() < len) return Fail("string runs past the end of data");
        s = std::string_view(reinterpret_cast<const char*>(p_), len);
        p_ += len;
        return true;
    }
    // Lets functions that return a Value report a failure in one expression.
    Value Failed(const char* what) {
        Fail(what);
        return Value{Value::Error, 0, 0};
    }
    static constexpr Value kError{Value::Error, 0, 0};

    // One primitive value; only Int32 values are kept, the others are checked and skipped.
    Value Primitive(uint8_t pt) {
        if (pt == kPtInt32) {
            if (Left() < 4) return Failed("unexpected end of data");
            uint32_t u = uint32_t(p_[0]) | uint32_t(p_[1]) << 8 | uint32_t(p_[2]) << 16 | uint32_t(p_[3]) << 24;
            p_ += 4;
            return Value{Value::Prim, kPtInt32, u};
        }
        // Values of other types are only stepped over, but keep their type so that Int32Of can
        // turn them down later.
        const Value skipped{Value::Prim, pt, 0};
        int size = PrimitiveSize(pt);
        if (size > 0) return Skip(size_t(size)) ? skipped : kError;
        if (pt == 5) {  // Decimal, as text
            std::string_view s;
            return Str(s) ? skipped : kError;
        }
        if (pt == 3) {  // Char, one UTF-8 sequence
            uint8_t b = 0;
            if (!U8(b)) return kError;
            // The lead byte gives the number of bytes that follow: C3 has one, E2 two, F0 three.
            // The value 4 marks a byte that cannot start a sequence, such as 80.
            size_t more = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 4;
            if (more == 4) return Failed("invalid Char value");
            return Skip(more) ? skipped : kError;
        }
        return Failed("unknown primitive type");
    }
    bool PrimitiveType(uint8_t& pt) {
        if (!U8(pt)) return false;
        if (PrimitiveSize(pt) < 0) return Fail("unknown primitive type");
        return true;
    }
    // AdditionalInfo of a member or element type.
    bool TypeInfo(uint8_t type, uint8_t& primitive, std::string_view& className) {
        // Each type byte decides how much follows it: a primitive type byte, a class name, a class
        // name with a library id, or nothing. An unknown type must fail here, because the reader
        // could not tell where the next item starts.
        switch (type) {
            case kBtPrimitive:
            case kBtPrimitiveArray:
                return PrimitiveType(primitive);
            case kBtSystemClass:
                return Str(className);
            case kBtClass: {
                int32_t lib = 0;
                return Str(className) && I32(lib) && UseLibrary(lib);
            }
            case kBtString:
            case kBtObject:
            case kBtObjectArray:
            case kBtStringArray:
                return true;
            default:
                return Fail("unknown member type");
        }
    }
    // Only notes the id; Index checks it once all library records have been seen. A repeat of the
    // latest id is dropped, which keeps the list short when many classes name one library. It
    // returns true so that it can stand in a chain of conditions.
    bool UseLibrary(int32_t id) {
        if (usedLibraries_.empty() || usedLibraries_.back() != id) usedLibraries_.push_back(id);
        return true;
    }

    // --- records
    bool Parse() {
        uint8_t type = 0;
        int32_t headerId = 0, major = 0, minor = 0;
        if (!U8(type)) return false;
        if (type != kHeader) return Fail("no serialization header");
        if (!I32(rootId_) || !I32(headerId) || !I32(major) || !I32(minor)) return false;
        if (major != 1 || minor != 0) return Fail("unsupported format version");
        for (;;) {
            // Reaching the end is an error even between two whole records, since only MessageEnd
            // closes a stream. Bytes after MessageEnd are not looked at.
            if (p_ == end_) return Fail("no MessageEnd record before the end of data");
            if (!U8(type)) return false;
            if (type == kMessageEnd) return true;
            if (type == kBinaryLibrary) {
                if (!Library()) return false;
                continue;
            }
            uint32_t index = 0;
            // The index is not needed here: the object is already in objects_, and Build finds the
            // root by its id.
            if (!ObjectRecord(type, 0, index)) return false;
        }
    }

    // Keeps the id only. The library's name is read past and not compared with anything, so a
    // level from a library of another name is accepted.
    bool Library() {
        int32_t id = 0;
        std::string_view name;
        if (!I32(id) || !Str(name)) return false;
        if (!libraries_.insert(id).second) return Fail("duplicate library id");
        return true;
    }

    // A record that defines an object (class instance, string or array); its index in objects_.
    bool ObjectRecord(uint8_t type, int depth, uint32_t& index) {
        // Nested objects make this function call itself through ClassRecord or Entries and
        // ValueRecord. The limit keeps the input from deciding how much call stack is used.
        if (depth > kMaxDepth) return Fail("objects nested too deeply");
        switch (type) {
            case kClassWithId:
            case kSystemClassWithMembers:
            case kClassWithMembers:
            case kSystemClassWithMembersAndTypes:
            case kClassWithMembersAndTypes:
                return ClassRecord(type, depth, index);
            case kBinaryObjectString: {
                // The text is dropped, but the object is recorded so that references to its id
                // resolve and a second use of the id is noticed.
                Object o;
                o.kind = Object::String;
                std::string_view s;
                if (!I32(o.id) || !Str(s)) return false;
                index = Add(o);
                return true;
            }
            case kBinaryArray:
                return BinaryArray(depth, index);
            case kArraySinglePrimitive:
            case kArraySingleObject:
            case kArraySingleString:
                return SingleArray(type, depth, index);
            case kHeader:
            case kMemberPrimitiveTyped:
            case kMemberReference:
            case kObjectNull:
            case kMessageEnd:
            case kBinaryLibrary:
            case kObjectNullMultiple256:
            case kObjectNullMultiple:
                // The type byte has already been read; stepping back makes the error name the
                // position of the record itself.
                --p_;
                return Fail("record out of place");
            default:
                --p_;
                return Fail("unknown record type");
        }
    }

    uint32_t Add(const Object& o) {
        objects_.push_back(o);
        return uint32_t(objects_.size() - 1);
    }

    // Reads a class instance. A ClassWithId record borrows metadata from an earlier record, so
    // unlike a member reference it cannot point forward.
    bool ClassRecord(uint8_t type, int depth, uint32_t& index) {
        int32_t id = 0;
        uint32_t info = 0;
        if (!I32(id)) return false;
        if (type == kClassWithId) {
            int32_t metaId = 0;
            if (!I32(metaId)) return false;
            if (!FindMeta(metaId, info)) return Fail("ClassWithId refers to unknown metadata");
        } else {
            if (!ClassInfo(type, info)) return false;
            // Registered before the values are read, because an object nested among them may be of
            // the same class and name this record's id as its metadata.
            AddMeta(id, info);
        }
        // Nested records may add metadata, so take what is needed before reading values.
        const Meta& meta = metas_[info];
        const uint32_t count = meta.memberCount, firstMember = meta.firstMember;
        const bool int32Only = meta.int32Only;
        const size_t first = values_.size();
        // The object is added before its values are read, so an enclosing object comes before
        // those nested in it. Everything refers to it by index, since objects_ may move as it
        // grows.
        index = uint32_t(objects_.size());
        objects_.emplace_back(id, info, uint32_t(first), count, Object::Class);
        if (int32Only) {
            // Dividing avoids the overflow that count * 4 could have. With the bytes known to be
            // there, none of the reads in the loop below can return Error.
            if (Left() / 4 < count) return Fail("unexpected end of data");
            for (uint32_t i = 0; i < count; ++i) values_.push_back(Primitive(kPtInt32));
            return true;
        }
        // The member values take consecutive slots; inline objects among them append after.
        if (count > Left()) return Fail("unexpected end of data");
        // With first = 10 and two members, slots 10 and 11 belong to this object, and a Cell given
        // inline as the first member puts its own values from slot 12 on. The count was held
        // against the remaining bytes first, so a short file cannot ask for a huge allocation.
        values_.resize(first + count);
        for (uint32_t i = 0; i < count; ++i) {
            // This reference must not be used after ValueRecord, which may read a class with new
            // metadata and so move members_.
            const Member& mem = members_[firstMember + i];
            Value v;
            if (mem.type == kBtPrimitive) {
                v = Primitive(mem.primitive);
            } else {
                uint8_t t = 0;
                v = U8(t) ? ValueRecord(t, depth, false) : kError;
            }
            if (v.kind == Value::Error) return false;
            // Stored by index, because nested objects may have moved values_ since the slots were
            // made.
            values_[first + i] = v;
        }
        return true;
    }

    // ClassInfo (and member types and library, by record type) of a record that carries metadata.
    bool ClassInfo(uint8_t type, uint32_t& metaIndex) {
        Meta m;
        int32_t count = 0;
        if (!Str(m.name) || !I32(count)) return false;
        // Every member takes at least one byte for its name and one for its value.
        if (count < 0 || size_t(count) > Left() / 2) return Fail("member count out of range");
        // No nested record is read while the names are gathered, so the members of one class stay
        // next to each other.
        m.firstMember = uint32_t(members_.size());
        m.memberCount = uint32_t(count);
        for (int32_t i = 0; i < count; ++i) {
            Member mem;
            if (!Str(mem.name)) return false;
            members_.push_back(mem);
        }
        // Taken after the last push_back, and nothing below adds to members_, so the pointer stays
        // valid.
        Member* mems = members_.data() + m.firstMember;
        if (type == kSystemClassWithMembersAndTypes || type == kClassWithMembersAndTypes) {
            if (Left() < size_t(count)) return Fail("unexpected end of data");
            // The type bytes of all members come first, and their additional infos follow in the
            // same order, hence two loops. The check above covers these reads.
            for (int32_t i = 0; i < count; ++i) mems[i].type = *p_++;
            // Set only for records that carry types. A Cell+CellType with its one Int32 ends up
            // true; LevelData ends up false because its levelLayout is not a primitive.
            m.int32Only = true;
            for (int32_t i = 0; i < count; ++i) {
                std::string_view className;
                if (!TypeInfo(mems[i].type, mems[i].primitive, className)) return false;
                m.int32Only = m.int32Only && mems[i].type == kBtPrimitive && mems[i].primitive == kPtInt32;
            }
        }
        // The system class forms have no library id, so reading one for them would swallow the
        // first bytes of the values.
        if (type == kClassWithMembers || type == kClassWithMembersAndTypes) {
            int32_t lib = 0;
            if (!I32(lib) || !UseLibrary(lib)) return false;
        }
        Classify(m);
        metaIndex = uint32_t(metas_.size());
        metas_.push_back(m);
        return true;
    }

    // Moves the values gathered on the stack since base into the object's value range.
    bool Commit(uint32_t index, size_t base) {
        // Values cannot go straight to values_, because nested objects add theirs before the outer
        // array is complete. If the outer array has three entries on the stack when a nested array
        // starts, the nested one has base 3, moves out what lies above it and cuts the stack back
        // to three.
        objects_[index].firstValue = uint32_t(values_.size());
        objects_[index].valueCount = uint32_t(stack_.size() - base);
        values_.insert(values_.end(), stack_.begin() + std::ptrdiff_t(base), stack_.end());
        stack_.resize(base);
        return true;
    }

    // A member value or array entry given as a record.
    Value ValueRecord(uint8_t type, int depth, bool inArray) {
        for (;;) {
            switch (type) {
                case kMemberReference: {
                    // Checked here because setting the kind to Ref below would overwrite an Error
                    // from Primitive and hide it.
                    if (Left() < 4) return Failed("unexpected end of data");
                    Value v = Primitive(kPtInt32);
                    v.kind = Value::Ref;
                    return v;
                }
                case kObjectNull:
                    return Value{Value::Null, 0, 1};
                case kMemberPrimitiveTyped: {
                    uint8_t pt = 0;
                    // A primitive given as a typed record becomes the same Prim value as one
                    // stored directly, so later code need not tell them apart.
                    return PrimitiveType(pt) ? Primitive(pt) : kError;
                }
                case kBinaryLibrary:  // a library may precede the object that first uses it
                    if (!Library() || !U8(type)) return kError;
                    continue;
                case kObjectNullMultiple256:
                case kObjectNullMultiple:
                    if (!inArray) {
                        --p_;
                        return Failed("null run outside an array");
                    }
                    // Entries takes the null runs of an array itself, so inside an array one gets
                    // here only right after a library record, and ObjectRecord then refuses it as
                    // out of place.
                    [[fallthrough]];
                default: {
                    uint32_t index = 0;
                    if (!ObjectRecord(type, depth + 1, index)) return kError;
                    // The payload is the index in objects_, not the object's id, so Target needs
                    // no lookup for it.
                    return Value{Value::Inline, 0, index};
                }
            }
        }
    }

    // Entries of an array whose elements are records (references, nulls, inline objects).
    bool Entries(uint64_t count, int depth, uint32_t index) {
        // The loop counts elements in done but stores entries: an array of 100 given as 60 nulls,
        // a reference and 39 nulls takes three values.
        const size_t base = stack_.size();
        uint64_t done = 0;
        while (done < count) {
            uint8_t t = 0;
            if (!U8(t)) return false;
            Value v{Value::Null, 0, 1};
            if (t == kObjectNullMultiple256 || t == kObjectNullMultiple) {
                uint32_t n = 0;
                if (t == kObjectNullMultiple256) {
                    uint8_t b = 0;
                    if (!U8(b)) return false;
                    n = b;
                } else {
                    int32_t c = 0;
                    if (!I32(c)) return false;
                    if (c < 0) return Fail("negative null count");
                    n = uint32_t(c);
                }
                // A run of zero would store an entry that covers no element, and a run past the
                // end would make Grid write beyond its elements. As done < count holds here, the
                // subtraction cannot wrap.
                if (n == 0 || n > count - done) return Fail("null run does not fit the array");
                v.payload = n;
                done += n;
            } else {
                v = ValueRecord(t, depth, true);
                if (v.kind == Value::Error) return false;
                ++done;
            }
            stack_.push_back(v);
        }
        return Commit(index, base);
    }

    // Skips count primitive elements of type pt.
    bool PrimitiveElements(uint64_t count, uint8_t pt) {
        int size = PrimitiveSize(pt);
        if (size > 0) {
            // Dividing the remaining bytes keeps count * size from being relied on before it is
            // known to fit.
            if (count > Left() / uint64_t(size)) return Fail("array runs past the end of data");
            p_ += count * uint64_t(size);
            return true;
        }
        // Refused before the loop so that an empty array of such a type fails too; with count 0
        // the loop would never look at the type.
        if (size < 0 || pt == 17) return Fail("unknown primitive type");
        for (uint64_t i = 0; i < count; ++i)
            if (Primitive(pt).kind == Value::Error) return false;
        return true;
    }

    // Reads an array with its own shape and element type. The grid has to come in this form, as
    // SingleArray only gives rank 1.
    bool BinaryArray(int depth, uint32_t& index) {
        Object o;
        ArrayInfo a;
        o.kind = Object::Array;
        if (!I32(o.id) || !U8(a.arrayType) || !I32(a.rank)) return false;
        if (a.arrayType > 5) return Fail("unknown array type");
        if (a.rank < 1 || a.rank > kMaxRank) return Fail("array rank out of range");
        uint64_t count = 1;
        for (int32_t i = 0; i < a.rank; ++i) {
            int32_t len = 0;
            if (!I32(len)) return false;
            if (len < 0) return Fail("negative array length");
            if (i == 0) a.len0 = len;
            if (i == 1) a.len1 = len;
            count *= uint64_t(len);
            // Tested after each dimension, so the product is still small when the next length,
            // below 2^31, is multiplied in, and 64 bits are enough.
            if (count > kMaxArrayElements) return Fail("array has more than 1000000 elements");
        }
        if (a.arrayType >= 3) {  // the Offset kinds carry lower bounds
            for (int32_t i = 0; i < a.rank; ++i) {
                int32_t lower = 0;
                if (!I32(lower)) return false;
                // The bounds must be read to stay in step with the stream, but all Grid asks is
                // whether they are zero.
                if (lower != 0) a.zeroBased = false;
            }
        }
        uint8_t primitive = 0;
        if (!U8(a.elementType) || !TypeInfo(a.elementType, primitive, a.elementClass)) return false;
        o.info = uint32_t(arrays_.size());
        arrays_.push_back(a);
        index = Add(o);
        // Primitive elements are stepped over and leave valueCount at 0; a level has no use for
        // them.
        if (a.elementType == kBtPrimitive) return PrimitiveElements(count, primitive);
        return Entries(count, depth, index);
    }

    bool SingleArray(uint8_t type, int depth, uint32_t& index) {
        Object o;
        ArrayInfo a;
        o.kind = Object::Array;
        a.rank = 1;
        if (!I32(o.id) || !I32(a.len0)) return false;
        if (a.len0 < 0) return Fail("negative array length");
        if (uint64_t(a.len0) > kMaxArrayElements) return Fail("array has more than 1000000 elements");
        uint8_t pt = 0;
        // Only the primitive form has a type byte after the length. For the other two the record
        // type itself settles the element type.
        if (type == kArraySinglePrimitive && !PrimitiveType(pt)) return false;
        a.elementType = type == kArraySinglePrimitive ? kBtPrimitive
            : type == kArraySingleObject              ? kBtObject
                                                      : kBtString;
        o.info = uint32_t(arrays_.size());
        arrays_.push_back(a);
        index = Add(o);
        if (type == kArraySinglePrimitive) return PrimitiveElements(uint64_t(a.len0), pt);
        return Entries(uint64_t(a.len0), depth, index);
    }

    // Metadata ids: a short list searched in order, and a hash map once there are many.
    void AddMeta(int32_t id, uint32_t meta) {
        // The list always gets the entry. With kListedMetas at 8, the ninth one copies all nine
        // into the map, and later ones go into both. When an id repeats, emplace keeps the first
        // entry, just as the search through the list does.
        metaIds_.push_back({id, meta});
        if (metaIds_.size() == kListedMetas + 1)
            for (auto& [k, v] : metaIds_) metaMap_.emplace(k, v);
        else if (metaIds_.size() > kListedMetas) metaMap_.emplace(id, meta);
    }
    bool FindMeta(int32_t id, uint32_t& meta) const {
        if (metaIds_.size() <= kListedMetas) {
            for (auto& [k, v] : metaIds_)
                if (k == id) return meta = v, true;
            return false;
        }
        auto it = metaMap_.find(id);
        if (it == metaMap_.end()) return false;
        meta = it->second;
        return true;
    }

    // Compares whole names, so a Cell inside a namespace stays Other. The plus sign is how .NET
    // joins a nested type to its outer one. The library plays no part.
    static void Classify(Meta& m) {
        if (m.name == "LevelData") m.role = Role::Level;
        else if (m.name == "Cell") m.role = Role::Cell;
        else if (m.name == "Cell+CellType") m.role = Role::CellKind;
    }

    // Finds the members the level classes need, by name (after the member names are known).
    void Slots(Meta& m) {
        // The order fixes the slot numbers that Build uses: 0 levelNum, 1 levelLayout, 2 width, 3
        // height. Its kNames must stay in the same order. Should a name occur twice, the first
        // member wins.
        static constexpr std::string_view kLevel[] = {"levelNum", "levelLayout", "width", "height"};
        for (uint32_t i = 0; i < m.memberCount; ++i) {
            std::string_view name = members_[m.firstMember + i].name;
            if (m.role == Role::Level) {
                for (int k = 0; k < 4; ++k)
                    if (name == kLevel[k] && m.slot[k] < 0) m.slot[k] = int(i);
            } else if ((m.role == Role::Cell && name == "myType") || (m.role == Role::CellKind && name == "value__")) {
                if (m.slot[0] < 0) m.slot[0] = int(i);
            }
        }
    }

    // --- ids: every object id once, every reference and library known
    bool Index() {
        // Nothing to check without objects; Build then reports that the root is missing.
        if (objects_.empty()) return true;
        // Ids cover the whole int32_t range, so the distance between two of them needs 64 bits.
        int64_t lo = objects_[0].id, hi = lo;
        for (const Object& o : objects_) lo = std::min<int64_t>(lo, o.id), hi = std::max<int64_t>(hi, o.id);
        idBase_ = lo;
        // A direct table is used only while its size stays in proportion to the number of objects.
        // Ten objects allow a span of 104: ids 1 to 100 get a table, ids 1 to 200 the sorted list.
        // Two objects with far apart ids therefore cannot force a huge allocation.
        if (uint64_t(hi - lo) <= 4 * objects_.size() + 64) {
            dense_.assign(size_t(hi - lo + 1), kNone);
            for (uint32_t i = 0; i < objects_.size(); ++i) {
                uint32_t& slot = dense_[size_t(objects_[i].id - lo)];
                if (slot != kNone) return FailBuild("duplicate object id " + std::to_string(objects_[i].id));
                slot = i;
            }
        } else {
            sparse_.reserve(objects_.size());
            for (uint32_t i = 0; i < objects_.size(); ++i) sparse_.push_back({objects_[i].id, i});
            std::sort(sparse_.begin(), sparse_.end());
            // Sorting puts equal ids side by side, so comparing neighbours finds each duplicate.
            for (size_t i = 1; i < sparse_.size(); ++i)
                if (sparse_[i].first == sparse_[i - 1].first)
                    return FailBuild("duplicate object id " + std::to_string(sparse_[i].first));
        }
        // Covers values the level does not use as well, so a dangling reference anywhere makes the
        // stream Malformed. After this, Target finds an object for each Ref.
        for (const Value& v : values_)
            if (v.kind == Value::Ref && Lookup(v.AsInt()) == kNone)
                return FailBuild("reference to unknown object id " + std::to_string(v.AsInt()));
        for (int32_t lib : usedLibraries_)
            if (!libraries_.count(lib)) return FailBuild("reference to unknown library id " + std::to_string(lib));
        for (Meta& m : metas_)
            if (m.role != Role::Other) Slots(m);
        return true;
    }

    uint32_t Lookup(int64_t id) const {
        // Index fills just one of the two tables, so an empty dense_ means that sparse_ holds the
        // ids.
        if (!dense_.empty()) {
            int64_t k = id - idBase_;
            return k >= 0 && k < int64_t(dense_.size()) ? dense_[size_t(k)] : kNone;
        }
        // Paired with index 0, the key sorts no later than any entry with this id, so the search
        // lands on that entry if there is one.
        auto it = std::lower_bound(sparse_.begin(), sparse_.end(), std::pair<int32_t, uint32_t>{int32_t(id), 0});
        return it != sparse_.end() && it->first == id ? it->second : kNone;
    }

    // The object a value stands for (an inline object or a resolved reference), or kNone.
    uint32_t Target(const Value& v) const {
        if (v.kind == Value::Inline) return v.payload;
        if (v.kind == Value::Ref) return Lookup(v.AsInt());
        return kNone;
    }

    // Takes kNone as well, so callers can pass in the result of Target or Lookup without testing
    // it first.
    const Meta* ClassOf(uint32_t index, Role role) const {
        if (index == kNone || objects_[index].kind != Object::Class) return nullptr;
        const Meta& m = metas_[objects_[index].info];
        return m.role == role ? &m : nullptr;
    }

    // Here k is a slot number, not a member position, and m must be the metadata of this very
    // object. The result is null when the class lacks the member.
    const Value* MemberValue(uint32_t index, const Meta& m, int k) const {
        return m.slot[k] < 0 ? nullptr : &values_[objects_[index].firstValue + uint32_t(m.slot[k])];
    }

    // Accepts a null pointer, so a missing member and one of another type fail in the same way.
    static bool Int32Of(const Value* v, int32_t& out) {
        if (!v || v->kind != Value::Prim || v->primitive != kPtInt32) return false;
        out = v->AsInt();
        return true;
    }

    // --- the level record
    void Build(NrbfReadResult& result) {
        // Only an absent root counts as damage at this point; the outcome keeps its initial
        // Malformed. A root of another class or kind is reported as NotALevel.
        uint32_t root = Lookup(rootId_);
        if (root == kNone) {
            result.message = "the root object id " + std::to_string(rootId_) + " is not in the stream";
            return;
        }
        const Object& r = objects_[root];
        const Meta* lm = ClassOf(root, Role::Level);
        if (!lm) {
            result.outcome = NrbfOutcome::NotALevel;
            // The class name comes straight from the file, hence the escaping before it goes into
            // a message.
            result.message = r.kind == Object::Class ? EscapeText(metas_[r.info].name)
                : r.kind == Object::Array            ? "array"
                                                     : "string";
            return;
        }
        LevelData level;
        static constexpr const char* kNames[] = {"levelNum", "levelLayout", "width", "height"};
        // With all four slots known to exist, the MemberValue results below are not null, which
        // the dereference for levelLayout depends on.
        for (int k = 0; k < 4; ++k)
            if (lm->slot[k] < 0) return Malformed(result, std::string("LevelData has no member '") + kNames[k] + "'");
        if (!Int32Of(MemberValue(root, *lm, 0), level.levelNum))
            return Malformed(result, "LevelData.levelNum is not an Int32");
        if (!Int32Of(MemberValue(root, *lm, 2), level.width))
            return Malformed(result, "LevelData.width is not an Int32");
        if (!Int32Of(MemberValue(root, *lm, 3), level.height))
            return Malformed(result, "LevelData.height is not an Int32");
        const Value& layout = *MemberValue(root, *lm, 1);
        // A null layout is a valid level without a grid. Width and height are taken from their
        // members as they stand and are not compared with the grid's extents.
        if (layout.kind != Value::Null) {
            std::string why;
            if (!Grid(Target(layout), level, why)) return Malformed(result, why);
        }
        result.outcome = NrbfOutcome::Ok;
        result.level = std::move(level);
    }

    static void Malformed(NrbfReadResult& result, std::string why) {
        result.outcome = NrbfOutcome::Malformed;
        result.message = std::move(why);
    }

    // The returns use the comma operator to set the reason and give back false in one statement.
    // The level is touched only at the end, once each element has been accepted.
    bool Grid(uint32_t index, LevelData& level, std::string& why) {
        if (index == kNone || objects_[index].kind != Object::Array) return why = "levelLayout is not an array", false;
        const Object& g = objects_[index];
        const ArrayInfo& a = arrays_[g.info];
        if (a.rank != 2) return why = "the grid has rank " + std::to_string(a.rank) + ", expected 2", false;
        if ((a.arrayType != kArrayRectangular && a.arrayType != kArrayRectangularOffset) || !a.zeroBased)
            return why = "the grid is not a zero-based rectangular array", false;
        if (a.elementType != kBtClass || a.elementClass != "Cell")
            return why = "the grid's elements are not of class Cell", false;

        CellGrid grid(a.len0, a.len1);
        auto& elements = grid.elements();
        size_t at = 0;
        for (uint32_t i = 0; i < g.valueCount; ++i) {
            const Value& v = values_[g.firstValue + i];
            if (v.kind == Value::Null) {
                // Skipped elements stay as the new grid made them. For six elements given as a
                // Cell, four nulls and a Cell, the position goes 0, 1, 5, 6; Entries has made sure
                // that the sum matches the array's count.
                at += v.payload;
                continue;
            }
            const uint32_t target = Target(v);
            const Meta* cm = ClassOf(target, Role::Cell);
            if (!cm) return why = "a grid element is not a Cell", false;
            Object& c = objects_[target];
            // Several elements may refer to one Cell object; its kind is worked out the first time
            // and reused from then on.
            if (c.cellKind < 0) {
                CellType kind{};
                if (!CellKind(target, *cm, kind, why)) return false;
                c.cellKind = int32_t(kind);
            }
            elements[at++] = SharedCell(CellType(c.cellKind));
        }
        level.levelLayout = std::move(grid);
        return true;
    }

    // The kind of a Cell object: its myType member, a boxed Cell+CellType or a plain Int32.
    bool CellKind(uint32_t cell, const Meta& cm, CellType& out, std::string& why) {
        const Value* v = MemberValue(cell, cm, 0);
        if (!v) return why = "Cell has no member 'myType'", false;
        int32_t raw = 0;
        // A plain Int32 is tried first. Otherwise the member must lead to a Cell+CellType object,
        // and a null myType fails there because Target gives kNone for it.
        if (!Int32Of(v, raw)) {
            uint32_t kindObj = Target(*v);
            const Meta* km = ClassOf(kindObj, Role::CellKind);
            if (!km) return why = "Cell.myType is not a Cell+CellType", false;
            if (!Int32Of(MemberValue(kindObj, *km, 0), raw)) return why = "Cell+CellType has no Int32 'value__'", false;
        }
        // Checked before the cast, so no number outside the range from None to Player gets into a
        // level.
        if (raw < int32_t(CellType::None) || raw > int32_t(CellType::Player))
            return why = "unknown cell kind " + std::to_string(raw), false;
        out = CellType(raw);
        return true;
    }

    static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

    // Kept only to work out the byte position in error messages.
    const uint8_t* begin_;
    const uint8_t* p_;
    const uint8_t* end_;
    std::string error_;
    int32_t rootId_ = 0;

    std::vector<Object> objects_;
    // Values of all objects in one vector; each object owns one unbroken range of it.
    std::vector<Value> values_;
    std::vector<Value> stack_;  // values of the records being read, innermost last
    std::vector<Meta> metas_;
    std::vector<Member> members_;
    std::vector<ArrayInfo> arrays_;
    // The writer's layout has three records with metadata, for LevelData, Cell and Cell+CellType,
    // so such a file is served by the list alone.
    static constexpr size_t kListedMetas = 8;
    std::vector<std::pair<int32_t, uint32_t>> metaIds_;  // object id of a record with metadata -> metas_ index
    std::unordered_map<int32_t, uint32_t> metaMap_;
    // Ids of the library records seen, held against usedLibraries_ in Index, since a class may
    // name a library whose record comes later.
    std::unordered_set<int32_t> libraries_;
    std::vector<int32_t> usedLibraries_;

    int64_t idBase_ = 0;
    std::vector<uint32_t> dense_;                       // id - idBase_ -> object index
    std::vector<std::pair<int32_t, uint32_t>> sparse_;  // sorted (id, object index) when ids are spread out
};

}  // namespace

NrbfReadResult ReadLevelNrbf(std::span<const uint8_t> bytes) {
    NrbfReadResult result;
    // A false result says only that the stream is not in the writer's layout, not that it is
    // damaged, so the general reader starts again from the first byte.
    if (nrbf::ReadWriterLayout(bytes, result)) return result;
    return ReadLevelNrbfGeneral(bytes);
}

NrbfReadResult ReadLevelNrbfGeneral(std::span<const uint8_t> bytes) {
    // The Reader and its views into the bytes end with this call; the message it returns is a
    // string of its own.
    Reader reader(bytes);
    return reader.Run();
}

}  // namespace lamplight
