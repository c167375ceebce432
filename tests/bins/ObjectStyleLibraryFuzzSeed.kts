 begin SceneX

  name "ObjectStyleLib"

  begin MaterialX

   name "metal"

  end MaterialX

  begin ObjectXStyle

   name "gold"

   depth 20.000000

   material 1 "metal"

  end ObjectXStyle

  begin ObjectXStyle

   name "hidden"

  end ObjectXStyle

 end SceneX

 begin QuendObjectStyle

  Name "gold"

  BinPosition 0 0

  ThumbnailSize 2 1

  Thumbnail
  a0b0c0102030
  Description "Bright \"metal\""

  NeedsUpdate 1

 end QuendObjectStyle

