"""The repositories that md3tools needs in a Bazel workspace.

    load("@md3tools//bazel:repositories.bzl", "md3tools_dependencies")
    md3tools_dependencies()
    register_toolchains("@md3tools//bazel:sidecheck_toolchain")

Bazel's own C++ and Java rules load @rules_cc, @rules_java and @rules_proto,
which Bazel fetches from the network when a workspace does not name them. A
machine without that network (a studio's build farm, Debian's bazel-bootstrap
offline) has none of them: each that the workspace has not named already is
made here as a small repository whose rules are Bazel's built-in ones, which
those repositories' rules are in the Bazel versions md3tools is built with.
"""

_RULES = {
    "rules_cc": ("cc", [
        "cc_binary",
        "cc_import",
        "cc_library",
        "cc_proto_library",
        "cc_test",
        "cc_toolchain",
        "cc_toolchain_suite",
        "fdo_prefetch_hints",
        "fdo_profile",
        "objc_library",
    ]),
    "rules_java": ("java", [
        "java_binary",
        "java_import",
        "java_library",
        "java_lite_proto_library",
        "java_package_configuration",
        "java_plugin",
        "java_proto_library",
        "java_runtime",
        "java_test",
        "java_toolchain",
    ]),
    "rules_proto": ("proto", [
        "proto_lang_toolchain",
        "proto_library",
    ]),
}

def _built_in_rules_impl(repository_ctx):
    repository_ctx.file("WORKSPACE", "workspace(name = \"%s\")\n" % repository_ctx.name)
    repository_ctx.file(repository_ctx.attr.package + "/BUILD", "")
    repository_ctx.file(
        repository_ctx.attr.package + "/defs.bzl",
        "".join(["%s = native.%s\n" % (rule, rule) for rule in repository_ctx.attr.rules]),
    )

_built_in_rules = repository_rule(
    implementation = _built_in_rules_impl,
    attrs = {
        "package": attr.string(mandatory = True),
        "rules": attr.string_list(mandatory = True),
    },
)

def md3tools_dependencies():
    for name, (package, rules) in _RULES.items():
        if not native.existing_rule(name):
            _built_in_rules(name = name, package = package, rules = rules)
