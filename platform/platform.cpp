// The OS services live beside this file, one interface and its Linux implementation each.
namespace brelvo_platform_anchor {
int anchor = 0;
}
