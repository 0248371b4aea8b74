#ifndef RESOURCEPOLICY_SCALEBUTTONRESOURCE_H
#define RESOURCEPOLICY_SCALEBUTTONRESOURCE_H

namespace ResourcePolicy {

// The volume (scale) keys as a resource: while a set holding it is acquired, the
// keys reach the application as Qt::Key_VolumeUp and Qt::Key_VolumeDown presses.
class ScaleButtonResource
{
public:
    ScaleButtonResource() = default;
    bool isOptional() const { return optional; }
    void setOptional(bool on) { optional = on; }

private:
    bool optional = false;
};

} // namespace ResourcePolicy

#endif // RESOURCEPOLICY_SCALEBUTTONRESOURCE_H
