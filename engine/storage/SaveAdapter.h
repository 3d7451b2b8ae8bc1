#pragma once
// Adapters turn a value of one registered type into an ordered sequence of bools and
// 32-bit integers and back; the save store keeps that sequence as the stored record.
#include <cstdint>

namespace engine {

// Takes the values of one record in order.
class SaveWriter {
public:
    virtual void WriteBool(bool value) = 0;
    virtual void WriteInt32(int32_t value) = 0;

protected:
    ~SaveWriter() = default;
};

// Gives the values of one record back in the order they were written. On a damaged
// record it returns false / 0 and the store discards whatever the adapter built.
class SaveReader {
public:
    virtual bool ReadBool() = 0;
    virtual int32_t ReadInt32() = 0;

protected:
    ~SaveReader() = default;
};

class SaveAdapterBase {
public:
    virtual ~SaveAdapterBase() = default;
};

template <class T>
class SaveAdapter : public SaveAdapterBase {
public:
    virtual void Write(const T& value, SaveWriter& writer) const = 0;
    // A new value with the type's defaults, filled as Read(reader, value) does.
    virtual T Read(SaveReader& reader) const = 0;
    virtual void Read(SaveReader& reader, T& value) const = 0;
};

// An adapter for a record type: a new value is the type's defaults filled by
// Read(reader, value), so a derived adapter defines only Write and Read(reader, value)
// (and says `using RecordAdapter<T>::Read;` to keep both reads callable).
template <class T>
class RecordAdapter : public SaveAdapter<T> {
public:
    using SaveAdapter<T>::Read;
    T Read(SaveReader& reader) const override {
        T value;
        Read(reader, value);
        return value;
    }
};

// Reads a record's entry count, bounded by [0, most]: a damaged count never drives a
// longer loop than a record could hold, and its entries then read as damaged.
inline int32_t ReadCount(SaveReader& reader, int32_t most) {
    const int32_t n = reader.ReadInt32();
    return n < 0 ? 0 : n > most ? most : n;
}

}  // namespace engine
