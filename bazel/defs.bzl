"""md3_side_files: the side files of MD3 models, one Bazel action per model.

    load("@md3tools//bazel:defs.bzl", "md3_glob_models", "md3_side_files")

    md3_side_files(
        name = "side_files",
        srcs = md3_glob_models(["models"]),
    )

Each model of `srcs`, which lie in the rule's package or below it, gives
NAME.bounds and NAME.tag at its path relative to the package, in the
package's output folder (bazel-bin/PACKAGE/models/ship.bounds for
models/ship.md3), as extentgen and attachgen would write them beside the
model. The output groups `bounds` and `tags` hold each kind alone.

Each action is one process, the sidecheck of the toolchain with --update,
whose only input is its model and whose only outputs are its two side files,
so that Bazel caches it by the model's bytes, shares it through a disk or
remote cache and may run it remotely. It prints nothing when all is well and
fails, naming the model and why, when a tool refuses the model.
"""

TOOLCHAIN_TYPE = str(Label("//bazel:sidecheck_toolchain_type"))

def _sidecheck_toolchain_impl(ctx):
    return [platform_common.ToolchainInfo(sidecheck = ctx.attr.sidecheck[DefaultInfo].files_to_run)]

md3_sidecheck_toolchain = rule(
    implementation = _sidecheck_toolchain_impl,
    doc = "The sidecheck that md3_side_files runs, built for the platform that runs the actions.",
    attrs = {
        "sidecheck": attr.label(executable = True, cfg = "exec", mandatory = True),
    },
)

# The model's path below the rule's package, or None when it lies elsewhere.
def _path_in_package(ctx, model):
    if model.owner.workspace_name != ctx.label.workspace_name:
        return None
    path = model.short_path
    if ctx.label.workspace_name:
        path = path[len("../" + ctx.label.workspace_name + "/"):]
    package = ctx.label.package
    if not package:
        return path
    if not path.startswith(package + "/"):
        return None
    return path[len(package) + 1:]

def _side_files_impl(ctx):
    sidecheck = ctx.toolchains[TOOLCHAIN_TYPE].sidecheck
    bounds_files = []
    tag_files = []
    for model in ctx.files.srcs:
        path = _path_in_package(ctx, model)
        if path == None:
            fail("the model %s does not lie in the package %s or below it: give each package's models to an " %
                 (model.short_path, ctx.label.package or "(the top)") + "md3_side_files of its own")
        if not path.lower().endswith(".md3"):
            fail("%s is not a model (*.md3)" % model.short_path)
        bounds = ctx.actions.declare_file(path[:-3] + "bounds")
        tag = ctx.actions.declare_file(path[:-3] + "tag")
        arguments = ctx.actions.args()
        arguments.add_all(["-q", "--update", "--bounds-file", bounds, "--tag-file", tag, "--", model])
        ctx.actions.run(
            executable = sidecheck,
            arguments = [arguments],
            inputs = [model],
            outputs = [bounds, tag],
            mnemonic = "Md3SideFiles",
            progress_message = "Side files of %s" % model.short_path,
        )
        bounds_files.append(bounds)
        tag_files.append(tag)
    return [
        DefaultInfo(files = depset(bounds_files + tag_files)),
        OutputGroupInfo(bounds = depset(bounds_files), tags = depset(tag_files)),
    ]

md3_side_files = rule(
    implementation = _side_files_impl,
    doc = "The side files of each model of srcs, one action per model.",
    attrs = {
        "srcs": attr.label_list(allow_files = True, mandatory = True, doc = "The models (*.md3, any letter case)"),
    },
    toolchains = [TOOLCHAIN_TYPE],
)

# The characters that a Bazel label cannot hold: ":" and "\\" and the
# control characters (ASCII 1 to 31 and 127; NUL is in no file name).
_CONTROL = "".join([
    "\001\002\003\004\005\006\007\010\011\012\013\014\015\016\017",
    "\020\021\022\023\024\025\026\027\030\031\032\033\034\035\036\037\177",
])

def _hex(character):
    code = _CONTROL.find(character) + 1
    if code == len(_CONTROL):
        code = 127
    return "\\x" + "0123456789abcdef"[code // 16] + "0123456789abcdef"[code % 16]

def _escaped(text):
    """`text` with its control characters written as \\xNN, to be shown in a message."""
    return "".join([_hex(c) if c in _CONTROL else c for c in text.elems()])

def _named(character):
    return "the control character " + _hex(character) if character in _CONTROL else "\"%s\"" % character

def _unsafe_character(name):
    for character in name.elems():
        if character in ":\\" or character in _CONTROL:
            return character
    return None

def md3_glob_models(folders, recurse = True, skip_unsafe_names = False):
    """The models in `folders` (and below them, with `recurse`) as the tools find them: every file whose name ends
    in .md3 in any letter case.

    A model whose name a Bazel label cannot hold (":", "\\", a control character) stops the build's loading with a
    message that names it and the character; with `skip_unsafe_names` it is named in a warning instead and left out,
    so that one such model does not stop the build of all the others."""
    patterns = []
    for folder in folders:
        below = folder.rstrip("/") + ("/**/*." if recurse else "/*.")
        patterns += [below + extension for extension in ["md3", "mD3", "Md3", "MD3"]]
    models = []
    for model in native.glob(patterns):
        character = _unsafe_character(model)
        if character == None:
            models.append(model)
            continue
        what = "the model %s holds %s, which a Bazel label cannot hold" % (_escaped(model), _named(character))
        if skip_unsafe_names:
            print("md3_glob_models: left out (skip_unsafe_names): %s; rename it to build it" % what)
        else:
            fail("md3_glob_models: %s; rename it" % what)
    return models
