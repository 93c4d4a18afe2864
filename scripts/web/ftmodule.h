/* FreeType modules of the browser build: the game ships one TrueType font, so only the TrueType
   driver, the SFNT tables, glyph names and the anti-aliasing rasteriser are linked in. Installed
   over FreeType's default list by scripts/web-deps.sh. */
FT_USE_MODULE(FT_Driver_ClassRec, tt_driver_class)
FT_USE_MODULE(FT_Module_Class, sfnt_module_class)
FT_USE_MODULE(FT_Module_Class, psnames_module_class)
FT_USE_MODULE(FT_Renderer_Class, ft_smooth_renderer_class)
/* EOF */
